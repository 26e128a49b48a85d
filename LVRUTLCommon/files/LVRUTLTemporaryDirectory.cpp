#include "LVRUTLCommon/files/LVRUTLTemporaryDirectory.h"

#include "LVRUTLCommon/diagnostics/LVRUTLLogger.h"
#include "LVRUTLCommon/files/LVRUTLFileTools.h"
#include "LVRUTLCommon/files/internal/NameInDirectory.h"
#include "LVRUTLCommon/platform/ZURFileSystem.h"

LVRUTLTemporaryDirectory::LVRUTLTemporaryDirectory(const ZURUnicodeString& prefix)
    : directory_(LVRUTLFileTools::CreateTemporaryDirectory(prefix)) {
    LVRUTLLogger::Log(ZURUnicodeString("Creating managed temporary directory: ") + directory_);
}

LVRUTLTemporaryDirectory::~LVRUTLTemporaryDirectory() {
    LVRUTLLogger::Log(ZURUnicodeString("Cleaning up temporary directory: ") + directory_);
    // The files go first, because the directory is removed only once it is empty.
    DeleteFilesFromTemporaryFolder(files_);
    if (directory_.GetLengthInChar() > 0)
        ZURDeleteDirectory(directory_);
}

// Without a directory, the join would give fileName alone: a path in the current directory. A
// name that leaves the directory would have the destructor delete a file elsewhere.
ZURUnicodeString LVRUTLTemporaryDirectory::AddFilePath(ZURUnicodeString& fileName) {
    if (directory_.GetLengthInChar() == 0 || !lvrutl::internal::StaysInDirectory(fileName))
        return ZURUnicodeString();
    ZURUnicodeString path = directory_;
    ZURMakePath(&path, &fileName);
    files_.Append(path);
    return path;
}

void LVRUTLTemporaryDirectory::DeleteFilesFromTemporaryFolder(
    const ZURListValZURUnicodeString& paths) {
    // The list counts from 1, so Size() is itself a valid index.
    for (int i = 1; i <= paths.Size(); ++i) {
        LVRUTLLogger::Log(ZURUnicodeString("Cleaning up temporary file: ") + paths[i]);
        _ZURDeleteFile(paths[i]);
    }
}
