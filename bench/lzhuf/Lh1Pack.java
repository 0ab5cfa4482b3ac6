import java.io.*;
import java.util.Date;
import jp.gr.java_conf.dangan.util.lha.*;

// Writes a file as -lh1- with the jlha library: "raw" gives the bare
// bitstream, "lzh" an .lzh archive holding it (for lhasa).
public class Lh1Pack {
    public static void main(String[] args) throws Exception {
        String mode = args[0];
        File in = new File(args[1]);
        byte[] data = java.nio.file.Files.readAllBytes(in.toPath());
        try (OutputStream file = new BufferedOutputStream(new FileOutputStream(args[2]))) {
            if (mode.equals("raw")) {
                OutputStream enc = CompressMethod.connectEncoder(file, CompressMethod.LH1,
                        LhaProperty.getProperties());
                enc.write(data);
                enc.close();
            } else {
                LhaOutputStream lha = new LhaOutputStream(file);
                LhaHeader h = new LhaHeader(in.getName(), new Date(in.lastModified()));
                h.setCompressMethod(CompressMethod.LH1);
                lha.putNextEntry(h);
                lha.write(data);
                lha.closeEntry();
                lha.close();
            }
        }
    }
}
