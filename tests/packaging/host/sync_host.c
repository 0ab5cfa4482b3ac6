/* A sync host of the installed library: plans a dry sync of the briefcase the
 * other host made and finds its one copy, equal to the office file. */
#include <kwsync.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    kwsync* session = NULL;
    kwsync_item_info item;
    int ok;
    if (kwsync_open("A:\\BC", KWSYNC_READ_ONLY, &session) != KWSYNC_OK) {
        printf("open: %s\n", kwsync_error(NULL));
        return 1;
    }
    if (kwsync_plan(session, NULL) != KWSYNC_OK || kwsync_item_count(session) != 1 ||
        kwsync_item(session, 0, &item) != KWSYNC_OK) {
        printf("plan: %s\n", kwsync_error(session));
        kwsync_close(session);
        return 1;
    }
    printf("%s %s\n", kwsync_action_name(item.action), item.office_path);
    ok = item.action == KWSYNC_ACTION_RECORD_ONLY &&
         strcmp(item.office_path, "C:\\WORK\\REPORT.DOC") == 0 && item.office.present &&
         item.briefcase.present && item.office.size == item.briefcase.size;
    kwsync_close(session);
    return ok ? 0 : 1;
}
