/* A host of the installed library: adds one file to a briefcase and counts it. */
#include <kwdll.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    char root[] = "A:\\BC\\";
    uint16_t added = KWADDFILE(root, "C:\\WORK\\REPORT.DOC");
    uint32_t count = KWFILESINBRIEFCASE(root);
    printf("version %u added %u count %u root %s\n", (unsigned)KWDLLVERSION(), (unsigned)added,
           (unsigned)count, root);
    return added == KWDLL_ADD_DONE && count == 1 && strcmp(root, "A:\\BC") == 0 ? 0 : 1;
}
