// Input: a byte choosing the file's name suffix (a compression or an archive form) and a byte
// for the block size, then the file's bytes.
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "checksupport.h"
#include "core/failure.h"
#include "core/inputreader.h"
#include "core/paths.h"
#include "fuzzchecks.h"

namespace tallowin::fuzz {

namespace {

const char* const kSuffixes[] = {".gz",  ".bz2",    ".xz",     ".zst", ".lz4",     ".zip",    ".7z",
                                 ".tar", ".tar.gz", ".tar.xz", ".tgz", ".tar.zst", ".tar.bz2"};
constexpr int kSuffixCount = int(sizeof(kSuffixes) / sizeof(kSuffixes[0]));

// The scratch file under each name the reader tells forms by: links made once, removed with
// the process.
class NamedScratch {
public:
    NamedScratch() {
        for (const char* suffix : kSuffixes) {
            const QString path = ScratchFilePath() + QLatin1StringView(suffix);
            const QByteArray native = *NativePathBytes(path);
            ::unlink(native.constData());
            if (::symlink(NativePathBytes(ScratchFilePath())->constData(), native.constData()) !=
                0) {
                std::perror("tallowin fuzz: the scratch link could not be made");
                std::abort();
            }
            m_paths.append(path);
        }
    }
    ~NamedScratch() {
        for (const QString& path : std::as_const(m_paths)) {
            ::unlink(NativePathBytes(path)->constData());
        }
    }
    NamedScratch(const NamedScratch&) = delete;
    NamedScratch& operator=(const NamedScratch&) = delete;
    const QString& path(int choice) const { return m_paths[choice % kSuffixCount]; }

private:
    QStringList m_paths;
};

const NamedScratch& Names() {
    static const NamedScratch names;
    return names;
}

// One input as read: its member name, its lines and how it ended.
struct ReadInput {
    QString member;
    QStringList lines;
    QString failure;
    bool operator==(const ReadInput&) const = default;
};

// Every input of the file, checking the blocks' shape on the way; a failure of the file itself
// is the last entry, with the member "!".
std::vector<ReadInput> ReadAll(const QString& path, qsizetype blockBytes,
                               const QString& memberExtension) {
    tallowin::InputReader reader(blockBytes);
    std::vector<ReadInput> inputs;
    try {
        reader.open(path, true, memberExtension);
        QString member;
        while (reader.nextInput(member)) {
            ReadInput input{member, {}, {}};
            try {
                TextBlock block;
                bool lastEndedLine = true;
                while (reader.next(block)) {
                    if (!lastEndedLine) {
                        Disagree("a block after one that does not end with a line end");
                    }
                    if (block.isBytes) {
                        Disagree("a block of bytes although decoding was asked for");
                    }
                    if (!block.fileIsEmpty && block.text.isEmpty()) {
                        Disagree("an empty block of an input that is not empty");
                    }
                    const QChar last = block.text.isEmpty() ? u'\n' : block.text.back();
                    lastEndedLine = last == u'\n' || last == u'\r';
                    ForEachTextLine(block.text, block.fileIsEmpty,
                                    [&](QStringView line) { input.lines.append(line.toString()); });
                }
            } catch (const Failure& failure) {
                input.failure = failure.description();
            }
            if (input.failure.isEmpty() && input.lines.isEmpty()) {
                Disagree("an input read to its end without a line (an empty one has one)");
            }
            inputs.push_back(input);
        }
    } catch (const Failure& failure) {
        inputs.push_back({QStringLiteral("!"), {}, failure.description()});
    }
    return inputs;
}

// The inputs as text, one per line, for a report.
QString Describe(const std::vector<ReadInput>& inputs) {
    QString text;
    for (const ReadInput& read : inputs) {
        text += read.member + QStringLiteral(" [") + read.lines.join(u'|') + QStringLiteral("] ") +
                read.failure + u'\n';
    }
    return text;
}

}  // namespace

void CheckArchive(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const int choice = input.byte();
    const qsizetype blockBytes = 1 + input.byte();
    WriteScratchFile(input.rest());
    const QString& path = Names().path(choice);
    // Any block size gives the same inputs, lines and failures.
    const std::vector<ReadInput> small = ReadAll(path, blockBytes, {});
    const std::vector<ReadInput> large = ReadAll(path, qsizetype(64) << 10, {});
    if (small != large) {
        Disagree("two block sizes read the file differently", Describe(small), Describe(large));
    }
    // Of an archive read without a failure, an extension picks exactly the members whose
    // names end with it, read as they were. Passing over a member can meet damage that reading
    // it did not (a zip's stated sizes are used to skip, its data to read): then the members
    // picked before that are still the first of those expected.
    const auto failed = [](const std::vector<ReadInput>& inputs) {
        return std::any_of(inputs.begin(), inputs.end(),
                           [](const ReadInput& read) { return !read.failure.isEmpty(); });
    };
    if (InputFormOfName(path) != InputForm::Archive || failed(small)) {
        return;
    }
    std::vector<ReadInput> picked = ReadAll(path, blockBytes, QStringLiteral("csv"));
    std::vector<ReadInput> expected;
    for (const ReadInput& read : small) {
        if (MemberHasExtension(read.member, u"csv")) {
            expected.push_back(read);
        }
    }
    if (!picked.empty() && picked.back().member == u"!") {
        picked.pop_back();
        expected.resize(qMin(expected.size(), picked.size()));
    }
    // A zip that contradicts itself (local headers against its directory) may be walked
    // otherwise when members are skipped than when they are read: there the members picked
    // must still be among those expected, in order, read alike.
    bool agrees = picked == expected;
    if (!agrees && path.endsWith(u".zip")) {
        auto next = expected.begin();
        agrees = std::all_of(picked.begin(), picked.end(), [&](const ReadInput& read) {
            next = std::find(next, expected.end(), read);
            if (next == expected.end()) {
                return false;
            }
            ++next;
            return true;
        });
    }
    if (!agrees) {
        Disagree("the members an extension picks are not those of the whole read", Describe(picked),
                 Describe(expected));
    }
}

}  // namespace tallowin::fuzz
