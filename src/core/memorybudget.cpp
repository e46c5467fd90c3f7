#include "core/memorybudget.h"

#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#if defined(__unix__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tallowin {

namespace {

constexpr qsizetype kMiB = qsizetype(1) << 20;
constexpr qsizetype kUnlimited = std::numeric_limits<qsizetype>::max();
// The least kept free for the rest of the program, and how much growth is allowed between two
// looks at the system.
constexpr qsizetype kLeastMargin = 128 * kMiB;
constexpr qsizetype kLookEvery = 64 * kMiB;

// The first line of a small file, or empty.
std::string FirstLine(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        return {};
    }
    char buffer[256];
    std::string line;
    if (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        line = buffer;
    }
    std::fclose(file);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// A byte count, "max" as unlimited, or -1.
qsizetype ReadBytes(const std::string& path) {
    const std::string text = FirstLine(path);
    if (text == "max") {
        return kUnlimited;
    }
    if (text.empty()) {
        return -1;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return -1;
    }
    // Version 1 writes a page-rounded maximum for "no limit".
    return value >= (1ull << 62) ? kUnlimited : qsizetype(value);
}

// MemAvailable of /proc/meminfo in bytes, or -1.
qsizetype SystemAvailable() {
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr) {
        return -1;
    }
    char line[256];
    qsizetype available = -1;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            available = qsizetype(kb) * 1024;
            break;
        }
    }
    std::fclose(file);
    return available;
}

// What the limit leaves of one control group folder, or unlimited.
qsizetype GroupHeadroom(const std::string& folder, const char* limitName, const char* usageName) {
    const qsizetype limit = ReadBytes(folder + limitName);
    const qsizetype usage = ReadBytes(folder + usageName);
    if (limit < 0 || limit == kUnlimited || usage < 0) {
        return kUnlimited;
    }
    return std::max<qsizetype>(0, limit - usage);
}

// The least headroom of the process's control group and the groups above it.
qsizetype ControlGroupHeadroom() {
    std::FILE* file = std::fopen("/proc/self/cgroup", "re");
    if (file == nullptr) {
        return kUnlimited;
    }
    std::string unified;  // "0::/path"
    std::string memory;   // "N:memory:/path" (version 1)
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string text = line;
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        if (text.rfind("0::", 0) == 0) {
            unified = text.substr(3);
        } else if (const auto at = text.find(":memory:"); at != std::string::npos) {
            memory = text.substr(at + 8);
        } else if (const auto both = text.find(",memory"); both != std::string::npos) {
            memory = text.substr(text.rfind(':') + 1);
        }
    }
    std::fclose(file);
    qsizetype headroom = kUnlimited;
    // Inside a container the group's own folder may be mounted as the root: both are looked at.
    auto walk = [&](const std::string& root, std::string path, const char* limitName,
                    const char* usageName) {
        for (;;) {
            headroom = std::min(headroom, GroupHeadroom(root + path + "/", limitName, usageName));
            if (path.empty() || path == "/") {
                break;
            }
            path.erase(path.rfind('/'));
        }
    };
    if (!memory.empty()) {
        walk("/sys/fs/cgroup/memory", memory, "memory.limit_in_bytes", "memory.usage_in_bytes");
    } else {
        walk("/sys/fs/cgroup", unified, "memory.max", "memory.current");
    }
    return headroom;
}

// What the address-space limit leaves, or unlimited.
qsizetype AddressSpaceHeadroom() {
#if defined(__unix__)
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kUnlimited;
    }
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (file == nullptr) {
        return kUnlimited;
    }
    unsigned long long pages = 0;
    const bool read = std::fscanf(file, "%llu", &pages) == 1;
    std::fclose(file);
    if (!read) {
        return kUnlimited;
    }
    const auto used = qsizetype(pages) * qsizetype(::sysconf(_SC_PAGESIZE));
    return std::max<qsizetype>(0, qsizetype(limit.rlim_cur) - used);
#else
    return kUnlimited;
#endif
}

// The budget set in the environment, or -1.
qsizetype BudgetFromEnvironment() {
    const QByteArray value = qgetenv(kMemoryBudgetVariable);
    bool ok = false;
    const qlonglong bytes = value.toLongLong(&ok);
    return ok && bytes >= 0 ? qsizetype(bytes) : -1;
}

}  // namespace

qsizetype MemoryHeadroom() {
    const qsizetype available = SystemAvailable();
    qsizetype headroom = std::min(ControlGroupHeadroom(), AddressSpaceHeadroom());
    if (available >= 0) {
        headroom = std::min(headroom, available);
    }
    return headroom == kUnlimited ? -1 : headroom;
}

MemoryBudget::MemoryBudget(qsizetype heldAtStart) {
    if (const qsizetype fixed = BudgetFromEnvironment(); fixed >= 0) {
        m_limit = fixed;
        m_nextLook = kUnlimited;
        return;
    }
    const qsizetype headroom = MemoryHeadroom();
    if (headroom < 0) {
        m_limit = kUnlimited;
        m_nextLook = kUnlimited;
        return;
    }
    // A quarter of the headroom, at least 128 MiB, at most half of it, is left for the rest.
    m_margin = std::min(headroom / 2, std::max(kLeastMargin, headroom / 4));
    m_limit = heldAtStart + headroom - m_margin;
    m_nextLook = heldAtStart + kLookEvery;
}

void MemoryBudget::lookAgain(qsizetype held) {
    m_nextLook = held + kLookEvery;
    const qsizetype headroom = MemoryHeadroom();
    if (headroom >= 0) {
        m_limit = std::min(m_limit, held + headroom - m_margin);
    }
}

}  // namespace tallowin
