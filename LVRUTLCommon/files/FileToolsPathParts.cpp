// Base name, extension and path without extension: the platform splits and joins the path, and
// all three find the extension dot in the last component the same way.
#include "LVRUTLCommon/files/LVRUTLFileTools.h"

#include "LVRUTLCommon/platform/ZURFileSystem.h"

namespace {

struct PathParts {
    ZURUnicodeString directory;
    ZURUnicodeString name;
};

PathParts Split(const ZURUnicodeString& path) {
    PathParts parts;
    ZURSplitPathEx(&path, &parts.directory, &parts.name);
    return parts;
}

// Position of the extension dot in name, -1 when it has none: the last dot, unless only dots come
// before it, so that hidden names such as ".profile" keep their whole text as the base name.
int ExtensionDot(const ZURUnicodeString& name) {
    const int dot = name.SearchSubString(".", -1, 2);
    for (int i = 0; i < dot; ++i) {
        if (name[i] != '.')
            return dot;
    }
    return -1;
}

ZURUnicodeString WithoutExtension(const ZURUnicodeString& name) {
    const int dot = ExtensionDot(name);
    return dot < 0 ? name : name.SubString(0, dot);
}

}  // namespace

ZURUnicodeString LVRUTLFileTools::GetBaseNameNoExt(const ZURUnicodeString& path) {
    if (path.GetLengthInChar() == 0)
        return ZURUnicodeString();
    return WithoutExtension(Split(path).name);
}

ZURUnicodeString LVRUTLFileTools::GetExtName(const ZURUnicodeString& path) {
    const ZURUnicodeString name = Split(path).name;
    const int dot = ExtensionDot(name);
    return dot < 0 ? ZURUnicodeString() : name.SubString(dot + 1, -1);
}

ZURUnicodeString LVRUTLFileTools::GetPathNoExt(const ZURUnicodeString& path) {
    PathParts parts = Split(path);
    ZURUnicodeString base = WithoutExtension(parts.name);
    if (parts.directory.GetLengthInChar() == 0)
        return base;
    ZURMakePath(&parts.directory, &base);
    return parts.directory;
}
