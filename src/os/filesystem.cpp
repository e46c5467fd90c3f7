#include "os/filesystem.h"

#include <utility>

namespace tallowin {

namespace {

// Null while the system's own file system is in use.
FileSystem* g_override = nullptr;

}  // namespace

FileSystem& TheFileSystem() {
    return g_override != nullptr ? *g_override : SystemFileSystem();
}

FileSystemOverride::FileSystemOverride(FileSystem& replacement)
    : m_previous(std::exchange(g_override, &replacement)) {}

FileSystemOverride::~FileSystemOverride() {
    g_override = m_previous;
}

}  // namespace tallowin
