// The program's message table: the headers of the error dialog (by kind of operation) and the
// error texts, numbered 200 plus the result code of the failed step.
#include "resources/resources.h"

namespace {

// The text is only pointed to, so it must outlive the table; the string literals below do.
struct Message {
  ULONG id;
  PCSZ text;
};

// Ids below 200 are headers, the rest are 200 plus a result code: code 112 gives 312, the
// disk-full text, and code 8 gives 208. The codes do not simply follow the system's numbering: 5
// is access denied in OS/2, but 205 asks whether to overwrite. A new text must therefore match the
// code the program returns. Not every code has an entry; 209, for instance, is absent.
const Message kMessages[] = {
    {IDMSG_UNKNOWNFAILURE, "Something (got no idea what) went wrong!"},
    {IDMSG_COPYFAILED, "Unable to copy the file :"},
    {IDMSG_MOVEFAILED, "Unable to move the file :"},
    {IDMSG_DELETEFAILED, "Unable to delete the file :"},
    {IDMSG_RENAMEFAILED, "Unable to rename the file :"},
    {IDMSG_GETDIRFAILED, "Unable to get directory"},
    {IDMSG_GETDIRFAILED2, "Unable to get directory"},
    {IDMSG_GETATTRFAILED, "Unable to get attributes for the file :"},
    {IDMSG_SETATTRFAILED, "Unable to set attributes for the file :"},
    {IDMSG_RELABELFAILED, "Unable to relabel :"},
    {201, "Target directory could not be created!"},
    {202, "File not found!"},
    {203, "Path not found!"},
    {204, "Unable to set current disk to source disk!"},
    {205, "The file already exists!\nOverwrite?"},
    {206, "Unable to set current directory to source directory!"},
    {207, "Unable to remove directory!\nSome files may still be left."},
    {208,
     "Access denied! The file may have the read-only attribute set.\nPress Retry to ignore the "
     "read-only attribute."},
    {215, "The drive has no entry in the drive table!"},
    {221, "The drive is not ready!"},
    {226, "Disk is not a DOS disk!"},
    {232, "File is locked or in use by another process!"},
    {265, "Permission denied!"},
    {298, "A directory cannot be copied or moved into itself!"},
    {308, "Drive is locked or in use by another process!"},
    {312, "Disk full! Change diskette and press RETRY\nto continue on another disk"},
    {406, "Filename length exceeds the filesystem's limit!"},
};

}  // namespace

// Entries are registered one by one under distinct ids, so their order in the table does not
// matter.
void RegisterMessageTable() {
  for (const Message& message : kMessages) korvane::pm::RegisterMessage(message.id, message.text);
}
