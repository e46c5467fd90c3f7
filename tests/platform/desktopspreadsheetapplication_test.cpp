/*
 * Checks DesktopSpreadsheetApplication::isInstalled over desktops built in a temporary folder. A
 * desktop can offer a spreadsheet program through desktop entries that list a workbook MIME type,
 * through mimeapps.list associations, or through known program names on the PATH. Each case writes
 * its files, makes its programs executable and builds the application from three places: the
 * entries folder, the mimeapps.list path and the bin folder. A second test shows that when several
 * entry folders are given, an entry in an earlier one hides the entry of the same name in a later
 * one.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform_qt/desktopspreadsheetapplication.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::TempFolder;

// A desktop built by the test: files below "apps" (desktop entries), "config" (mimeapps.list)
// and "bin" (the PATH), given as path and contents.
struct DesktopCase {
    // Passed to SCOPED_TRACE, so a failure names its case.
    const char* name;
    // Paths are relative to the case's temporary folder.
    std::vector<std::pair<QString, QByteArray>> files;
    QStringList executables;  // below "bin", made executable
    // What isInstalled must answer.
    bool installed;
};

// Counts because its Desktop Entry group lists the workbook type; the viewer entry lists only
// image/png and counts on its own for nothing.
const QByteArray kCalcEntry =
    "[Desktop Entry]\nType=Application\nName=Calc\nExec=calc %U\n"
    "MimeType=text/csv;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n";
const QByteArray kViewerEntry =
    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %U\nMimeType=image/png;\n";

TEST(DesktopSpreadsheetApplicationTest, FindsAProgramAsTheDesktopWould) {
    // A MimeType under [Desktop Action New] does not count, nor does an entry with Hidden=true. An
    // association counts when its entry exists, even though the viewer does not list the type. An
    // association whose entry is missing, or a removed association, does not count. gnumeric and
    // localc count as programs on the PATH, but soffice without its executable bit does not.
    const DesktopCase cases[] = {
        {"nothing at all", {}, {}, false},
        {"an entry for the workbook type", {{u"apps/calc.desktop"_s, kCalcEntry}}, {}, true},
        {"an entry in a sub-folder", {{u"apps/office/calc.desktop"_s, kCalcEntry}}, {}, true},
        {"entries for other types only", {{u"apps/viewer.desktop"_s, kViewerEntry}}, {}, false},
        {"the type named in another group",
         {{u"apps/odd.desktop"_s,
           "[Desktop Action New]\nMimeType=application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n"
           "[Desktop Entry]\nName=Odd\nMimeType=text/plain;\n"}},
         {},
         false},
        {"a hidden entry", {{u"apps/calc.desktop"_s, kCalcEntry + "Hidden=true\n"}}, {}, false},
        {"an association with an existing entry",
         {{u"apps/viewer.desktop"_s, kViewerEntry},
          {u"config/mimeapps.list"_s,
           "[Default Applications]\napplication/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet=viewer.desktop;\n"}},
         {},
         true},
        {"an association with a missing entry",
         {{u"config/mimeapps.list"_s,
           "[Added Associations]\napplication/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet=gone.desktop;\n"}},
         {},
         false},
        {"a removed association",
         {{u"apps/viewer.desktop"_s, kViewerEntry},
          {u"config/mimeapps.list"_s,
           "[Removed Associations]\napplication/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet=viewer.desktop;\n"}},
         {},
         false},
        {"a known program on the PATH", {}, {u"gnumeric"_s}, true},
        {"another known program on the PATH", {}, {u"localc"_s}, true},
        {"an unknown program on the PATH", {}, {u"calculator"_s}, false},
        {"a known program's name that is not executable",
         {{u"bin/soffice"_s, "#!/bin/sh\n"}},
         {},
         false},
    };
    for (const DesktopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so files from one case never reach the next.
        TempFolder folder;
        for (const auto& [path, bytes] : c.files) {
            folder.write(path, bytes);
        }
        for (const QString& program : c.executables) {
            QFile file(folder.write(u"bin/"_s + program, "#!/bin/sh\n"));
            // Without these bits a program on the PATH does not count, as the soffice case shows.
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
        // The three lists, in order, are the entry folders, the mimeapps.list files and the PATH
        // folders.
        DesktopSpreadsheetApplication application({{folder.filePath(u"apps"_s)},
                                                   {folder.filePath(u"config/mimeapps.list"_s)},
                                                   {folder.filePath(u"bin"_s)}});
        EXPECT_EQ(application.isInstalled(), c.installed);
    }
}

TEST(DesktopSpreadsheetApplicationTest, AnEntryInAnEarlierFolderHidesOneOfTheSameName) {
    TempFolder folder;
    folder.write(u"user/calc.desktop"_s, kCalcEntry + "Hidden=true\n");
    folder.write(u"system/calc.desktop"_s, kCalcEntry);
    // user comes first, so its hidden calc.desktop hides the system entry of the same name.
    const DesktopSpreadsheetApplication::Places hiding{
        {folder.filePath(u"user"_s), folder.filePath(u"system"_s)}, {}, {}};
    EXPECT_FALSE(DesktopSpreadsheetApplication(hiding).isInstalled());
    const DesktopSpreadsheetApplication::Places systemOnly{{folder.filePath(u"system"_s)}, {}, {}};
    // Given only the system folder, the same entry is found.
    EXPECT_TRUE(DesktopSpreadsheetApplication(systemOnly).isInstalled());
}

}  // namespace
}  // namespace tallowin
