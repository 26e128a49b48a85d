// LVRUTLTemporaryDirectory: a temporary folder bound to a scope. Construction creates a new,
// uniquely named directory in the platform's temporary directory, which only its owner may enter;
// the files named through AddFilePath are remembered, and destruction deletes them, then the
// directory. The object owns the directory and those files on disk. Creation and every deletion
// are logged at the level DEBUG. One object is used by one thread at a time; distinct objects,
// also in distinct threads or processes, get distinct directories.
#pragma once

#include "LVRUTLCommon/LVRUTLExport.h"
#include "LVRUTLCommon/platform/ZURListValZURUnicodeString.h"
#include "LVRUTLCommon/platform/ZURUnicodeString.h"

class LVRUTL_API LVRUTLTemporaryDirectory {
public:
    // Creates the directory prefix + a 36-letter tag and logs "Creating managed temporary
    // directory: " and its path. When no directory could be created (a prefix with a '/' among
    // the reasons, see LVRUTLFileTools::GetPathOfTempFileName) the path is empty: the object then
    // hands out no paths and deletes nothing.
    explicit LVRUTLTemporaryDirectory(const ZURUnicodeString& prefix);
    // Logs "Cleaning up temporary directory: " and the path, deletes the registered files in the
    // order they were added (DeleteFilesFromTemporaryFolder), then the directory, which stays when
    // it still holds files that were never registered. Failures are not reported.
    virtual ~LVRUTLTemporaryDirectory();

    // Copies would delete the same files twice.
    LVRUTLTemporaryDirectory(const LVRUTLTemporaryDirectory&) = delete;
    LVRUTLTemporaryDirectory& operator=(const LVRUTLTemporaryDirectory&) = delete;

    // The directory joined with fileName, registered for deletion (a name added twice is
    // registered and deleted twice); nothing is created, the caller creates the file. Empty, and
    // nothing registered, when the directory could not be created, so that no file is made in
    // the current directory instead, and when fileName would name something outside the
    // directory, which the destructor would then delete: a name with a '/' (an absolute path, or
    // one of several components such as "../victim.txt"), the name "..", or one with a NUL byte.
    // fileName is passed on to the platform's path join, which may change it.
    ZURUnicodeString AddFilePath(ZURUnicodeString& fileName);

    // For each path of paths in order: logs "Cleaning up temporary file: " and the path, then
    // deletes the file. A file that is missing is skipped silently. Any list will do; the
    // object's own list stays as it is.
    void DeleteFilesFromTemporaryFolder(const ZURListValZURUnicodeString& paths);

private:
    ZURUnicodeString directory_;        // empty when it could not be created
    ZURListValZURUnicodeString files_;  // the paths handed out, in order, duplicates kept
};
