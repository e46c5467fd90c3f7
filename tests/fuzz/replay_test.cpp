// Every kept input of every fuzz target through the target's own check: the seed corpora, and
// every input that ever crashed, hung or broke a differential check. A check aborts on a
// finding, so a failing input shows as the test that ran last.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <string>
#include <vector>

#include "checks/fuzzchecks.h"

namespace tallowin::fuzz {
namespace {

const QString kFuzzFolder = QStringLiteral(TALLOWIN_FUZZ_DIR);
const QStringList kKinds = {QStringLiteral("corpus"), QStringLiteral("regressions")};

struct KeptInput {
    Target target;
    QString kind;  // "corpus" or "regressions"
    QString path;
};

QStringList FilesIn(const QString& folder) {
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        paths.append(folder + u'/' + name);
    }
    return paths;
}

std::vector<KeptInput> KeptInputs() {
    std::vector<KeptInput> inputs;
    for (const Target& target : Targets()) {
        for (const QString& kind : kKinds) {
            const QString folder =
                kFuzzFolder + u'/' + kind + u'/' + QLatin1StringView(target.name);
            for (const QString& path : FilesIn(folder)) {
                inputs.push_back({target, kind, path});
            }
        }
    }
    return inputs;
}

class KeptInputReplay : public ::testing::TestWithParam<KeptInput> {};

TEST_P(KeptInputReplay, PassesItsTargetsCheck) {
    QFile file(GetParam().path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam().path.toStdString();
    const QByteArray bytes = file.readAll();
    GetParam().target.check(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            size_t(bytes.size()));
}

std::string InputName(const ::testing::TestParamInfo<KeptInput>& info) {
    QString name = QLatin1StringView(info.param.target.name) + u'_' + info.param.kind + u'_' +
                   QFileInfo(info.param.path).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return name.toStdString() + '_' + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptInputReplay, ::testing::ValuesIn(KeptInputs()), InputName);

TEST(KeptInputs, EveryTargetHasASeedCorpus) {
    for (const Target& target : Targets()) {
        const QString folder =
            kFuzzFolder + QStringLiteral("/corpus/") + QLatin1StringView(target.name);
        EXPECT_FALSE(FilesIn(folder).isEmpty()) << folder.toStdString();
    }
}

// A libFuzzer entry point whose check is not listed would never replay its inputs.
TEST(KeptInputs, EveryEntryPointIsListed) {
    QStringList names;
    for (const Target& target : Targets()) {
        names.append(QLatin1StringView(target.name));
    }
    const QStringList entryPoints =
        QDir(kFuzzFolder).entryList({QStringLiteral("*_fuzz.cpp")}, QDir::Files);
    EXPECT_EQ(entryPoints.size(), names.size());
    for (const QString& entryPoint : entryPoints) {
        EXPECT_TRUE(names.contains(entryPoint.chopped(9))) << entryPoint.toStdString();
    }
}

// An input kept in a folder no target reads would never be replayed.
TEST(KeptInputs, EveryFolderBelongsToATarget) {
    QStringList names;
    for (const Target& target : Targets()) {
        names.append(QLatin1StringView(target.name));
    }
    for (const QString& kind : kKinds) {
        const QDir folder(kFuzzFolder + u'/' + kind);
        for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            EXPECT_TRUE(names.contains(entry)) << (kind + u'/' + entry).toStdString();
        }
        for (const QString& stray : folder.entryList(QDir::Files)) {
            ADD_FAILURE() << "a file outside any target's folder: "
                          << (kind + u'/' + stray).toStdString();
        }
    }
}

}  // namespace
}  // namespace tallowin::fuzz
