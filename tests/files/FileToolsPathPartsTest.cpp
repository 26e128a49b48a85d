#include "LVRUTLCommon/files/LVRUTLFileTools.h"

#include <gtest/gtest.h>

namespace {

struct PathPartsCase {
    const char* path;
    const char* base;       // GetBaseNameNoExt
    const char* ext;        // GetExtName
    const char* noExtPath;  // GetPathNoExt
};

// The three functions must agree on the extension dot for every path.
TEST(FileToolsPathParts, BaseNameExtensionAndPathAgreeOnTheLastDot) {
    const PathPartsCase cases[] = {
        {"", "", "", ""},
        {"data/out/report.csv", "report", "csv", "data/out/report"},
        {"/abs/report.csv", "report", "csv", "/abs/report"},
        {"/report.csv", "report", "csv", "/report"},
        {"readme", "readme", "", "readme"},
        {"dir/readme", "readme", "", "dir/readme"},
        {"data.bin", "data", "bin", "data"},
        {"archive.tar.gz", "archive.tar", "gz", "archive.tar"},
        {"run.1/notes", "notes", "", "run.1/notes"},  // a dot in the directory is no extension
        {"notes.", "notes", "", "notes"},
        {"a//b.txt", "b", "txt", "a/b"},  // the split drops the doubled separator
        {"dir/", "", "", "dir"},
        // Names that begin with a dot: only a dot after some other character is an extension dot.
        {".profile", ".profile", "", ".profile"},
        {"home/.profile", ".profile", "", "home/.profile"},
        {".config.json", ".config", "json", ".config"},
        {"..", "..", "", ".."},
        {"..x", "..x", "", "..x"},
        {"..x.y", "..x", "y", "..x"},
    };
    for (const PathPartsCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LVRUTLFileTools::GetBaseNameNoExt(c.path), c.base);
        EXPECT_EQ(LVRUTLFileTools::GetExtName(c.path), c.ext);
        EXPECT_EQ(LVRUTLFileTools::GetPathNoExt(c.path), c.noExtPath);
    }
}

}  // namespace
