/*
 * Tests the job file format, where JobFileText writes a Job as JSON text against a job folder and
 * ParseJob reads such text back against a folder and a name it puts before each message.
 * ReadJobFile and WriteJobFile do the same through a file on disk. Round-trip cases cover each
 * command and option, and path tests check when a path is stored relative to the job folder and
 * how it is made absolute again. BadJobFile cases fix the exact message for each refusal. The
 * CommandTable tests check the command table against a fixed list of shapes, then take each
 * command's texts from arguments into a job, through a job file and back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/fileopen.h"
#include "core/paths.h"
#include "extract/commandtable.h"
#include "jobs/jobfile.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ReadAll;
using testing::TempFolder;

// The job folder for the tests that need no disk; they never create it, since JobFileText and
// ParseJob only use it as the text that relative paths are measured against.
const QString kFolder = u"/home/ann/jobs"_s;

// Builds a file input. The third field stays empty unless given: a folder input writes it as
// "extension", and a file input writes it as "members".
RunInput File(const QString& path, const QString& members = {}) {
    return {RunInput::Kind::File, path, members};
}

// Every field a job has, each command once, and texts that need escaping in JSON.
struct RoundTripCase {
    // Becomes the test's name through the lambda at the instantiation, so it must be a valid test
    // name and unique among the cases.
    const char* name;
    Job job;
};

// Later cases copy an earlier job and change one thing, so each option is tried on a job the other
// cases already cover.
std::vector<RoundTripCase> RoundTripCases() {
    Job all;
    all.inputs = {File(kFolder + u"/data/a.csv"_s), File(u"/srv/logs/b.csv"_s)};
    Job containing;
    containing.command = Command::Containing;
    // Holds a quote, a backslash, tab, CR and LF, which JSON must escape. It also has a character
    // outside ASCII and one outside the Basic Multilingual Plane, which QString keeps as a
    // surrogate pair.
    containing.text = u"say \"hi\"\\ \t\r\n€ 𝄞"_s;
    containing.removeDuplicates = true;
    // Gives one input of each kind other than a plain file; "*" is the extension that takes every
    // file, as the refusal of an empty extension says.
    containing.inputs = {{RunInput::Kind::Folder, kFolder + u"/logs"_s, u"*"_s},
                         {RunInput::Kind::List, u"/etc/lists/files.txt"_s, {}},
                         {RunInput::Kind::List0, kFolder + u"/names0"_s, {}}};
    containing.output = JobOutputFormat::Text;
    containing.outputPath = kFolder + u"/out/found.txt"_s;
    Job notContaining;
    notContaining.command = Command::NotContaining;
    notContaining.text = u",0,"_s;
    notContaining.showSourceFilename = true;
    // A name whose bytes are not UTF-8 holds them as lone surrogates.
    notContaining.inputs = {File(PathFromNativeBytes("/data/caf\xE9.csv")),
                            File(kFolder + u"/logs.zip"_s, u"csv"_s)};
    Job numbers;
    numbers.command = Command::Numbers;
    // The spaces are kept as written: the round trip compares texts exactly, so the numbers text
    // is stored unchanged, not normalised.
    numbers.numbers = u" 3, 1,3.5"_s;
    numbers.output = JobOutputFormat::Xlsx;
    numbers.outputPath = u"/tmp/numbers.xlsx"_s;
    Job between;
    between.command = Command::Between;
    between.startMarker = u"<b>"_s;
    // An end marker that is empty still has to be written, since 'between' refuses a job whose
    // 'end' is missing; on reading it comes back equal to the null string.
    between.endMarker = QString();
    Job textSet;
    textSet.command = Command::TextSet;
    // An empty item and an item holding a comma and quotes show that items are kept as a list, not
    // joined into one text.
    textSet.items = {u"apple"_s, QString(), u"pear, \"ripe\""_s};
    // A textset job with no items, so an empty list has to come back as empty.
    Job noItems;
    noItems.command = Command::TextSet;
    // U+FEFF, which the JSON parser would drop at the start of a text.
    Job marked;
    marked.command = Command::Containing;
    marked.text = u"\uFEFFid,name"_s;
    marked.inputs = {File(kFolder + u"/\uFEFFdata/a.csv"_s), File(u"/\uFEFF.csv"_s)};
    // Each search option, on the commands that compare that way.
    Job regex = containing;
    regex.text = u"2026-0[1-3]-\\d\\d"_s;
    // Turns all three search options on together.
    regex.search = {true, true, true};
    Job markersWithCase = between;
    markersWithCase.search.matchCase = true;
    Job itemsAsWords = textSet;
    itemsAsWords.search = {false, true, false};
    // CSV fields, with a forced delimiter and a column searched, and the CSV output.
    Job fields = containing;
    fields.fields = true;
    // A tab delimiter and a column name with quotes, both of which must be escaped when written.
    fields.delimiter = u'\t';
    fields.column = u"country \"code\""_s;
    fields.output = JobOutputFormat::Csv;
    // Fields on but with no delimiter or column, as 'all' searches no column and a column on it is
    // refused.
    Job allFields = all;
    allFields.fields = true;
    return {{"all", all},
            {"fields", fields},
            {"allFields", allFields},
            {"containing", containing},
            {"notContaining", notContaining},
            {"numbers", numbers},
            {"between", between},
            {"textSet", textSet},
            {"noItems", noItems},
            {"marked", marked},
            {"regex", regex},
            {"markersWithCase", markersWithCase},
            {"itemsAsWords", itemsAsWords}};
}

class JobRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The job is read back with the same folder it was written with, so paths stored relative come
// back exactly as they were.
TEST_P(JobRoundTrip, TheTextReadsBackAsTheSameJob) {
    const Job& job = GetParam().job;
    const QByteArray text = JobFileText(job, kFolder);
    // The third argument is only the name put before error messages.
    EXPECT_EQ(ParseJob(text, kFolder, u"j"_s), job) << text.constData();
    // The format is fixed: 'version' is the first key, indented by four spaces, and the text ends
    // with a line end.
    EXPECT_TRUE(text.startsWith("{\n    \"version\": 1,\n")) << text.constData();
    EXPECT_TRUE(text.endsWith("}\n"));
}

// Names each instance by its case name.
INSTANTIATE_TEST_SUITE_P(EveryCommand, JobRoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// How a path is kept: relative inside the job's folder tree, absolute elsewhere.
TEST(JobPaths, InsideTheJobFolderRelativeElsewhereAbsolute) {
    struct Case {
        QString folder;
        QString path;
        // The JSON string expected in the file for this path, quotes included.
        QByteArray stored;
    };
    const std::vector<Case> cases = {
        {kFolder, kFolder + u"/a.csv"_s, "\"a.csv\""},
        {kFolder, kFolder + u"/x/y/b.csv"_s, "\"x/y/b.csv\""},
        {kFolder, kFolder, "\".\""},
        // A folder whose name only begins like the job's folder is not inside it.
        {kFolder, kFolder + u"-old/a.csv"_s, "\"/home/ann/jobs-old/a.csv\""},
        {kFolder, u"/home/ann/a.csv"_s, "\"/home/ann/a.csv\""},
        {u"/"_s, u"/srv/a.csv"_s, "\"srv/a.csv\""},
        // ".." is kept as written: what it leads back to is for the system to say.
        {kFolder, kFolder + u"/lnk/../a.csv"_s, "\"lnk/../a.csv\""},
        // A path that climbs out of the folder is not inside it.
        {kFolder, kFolder + u"/../a.csv"_s, "\"/home/ann/jobs/../a.csv\""},
        {kFolder, kFolder + u"/sub/../../a.csv"_s, "\"/home/ann/jobs/sub/../../a.csv\""},
        // A final separator is part of the path.
        {kFolder, kFolder + u"/data/"_s, "\"data/\""},
        {kFolder, kFolder + u"/"_s, "\"./\""},
    };
    // Each case is checked both ways: the stored form, then that parsing with the same folder
    // gives the path back exactly. For example, "./" comes back as the folder with a final
    // separator.
    for (const Case& c : cases) {
        Job job;
        job.inputs = {File(c.path)};
        const QByteArray text = JobFileText(job, c.folder);
        // An input object is written on a single line in exactly this spacing.
        EXPECT_TRUE(text.contains("{\"file\": " + c.stored + "}")) << text.constData();
        EXPECT_EQ(ParseJob(text, c.folder, u"j"_s).inputs.front().path, c.path);
    }
}

// Reading the same text against another folder moves the relative paths with it and leaves the
// absolute one as it was; the output path is treated the same way.
TEST(JobPaths, RelativePathsFollowTheJobFolderWhereverItIs) {
    Job job;
    job.inputs = {File(kFolder + u"/data/a.csv"_s), File(u"/srv/b.csv"_s)};
    job.output = JobOutputFormat::Text;
    job.outputPath = kFolder + u"/out.txt"_s;
    // The folder here is the one the file is read from, and it differs from the folder it was
    // written in.
    const Job moved = ParseJob(JobFileText(job, kFolder), u"/mnt/usb/jobs"_s, u"j"_s);
    EXPECT_EQ(moved.inputs[0].path, u"/mnt/usb/jobs/data/a.csv"_s);
    EXPECT_EQ(moved.inputs[1].path, u"/srv/b.csv"_s);
    EXPECT_EQ(moved.outputPath, u"/mnt/usb/jobs/out.txt"_s);
}

// Only what names the same file whatever the links on the way is taken out: "." parts and
// doubled separators. A ".." part and a final separator stay.
TEST(JobPaths, PathsAreMadeAbsoluteKeepingWhatOnlyTheSystemCanResolve) {
    // AbsolutePath(path, base) joins a relative path to base and tidies it. For example,
    // "a/./b//c.csv" on "/w" drops "." and the doubled separator to give "/w/a/b/c.csv", while
    // "../x.csv" on "/w/v" keeps its "..".
    struct Case {
        QString path;
        QString base;
        QString absolute;
    };
    // A path that is already absolute ignores base, as "//" gives "/". Removing a final "." leaves
    // its separator, so "a.csv/." becomes "/w/a.csv/".
    const std::vector<Case> cases = {
        {u"a/./b//c.csv"_s, u"/w"_s, u"/w/a/b/c.csv"_s},
        {u"../x.csv"_s, u"/w/v"_s, u"/w/v/../x.csv"_s},
        {u"/abs/../y.csv"_s, u"/w"_s, u"/abs/../y.csv"_s},
        {u"lnk/../a.csv"_s, u"/w/"_s, u"/w/lnk/../a.csv"_s},
        {u"data/"_s, u"/w"_s, u"/w/data/"_s},
        {u"a.csv/."_s, u"/w"_s, u"/w/a.csv/"_s},
        {u"."_s, u"/w"_s, u"/w"_s},
        {u"./"_s, u"/w"_s, u"/w/"_s},
        {u"//"_s, u"/w"_s, u"/"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AbsolutePath(c.path, c.base), c.absolute) << c.path.toStdString();
    }
    // JobFolder takes the folder part of a job file's path without resolving "..". A file at the
    // root gives "/", and a bare name falls back to the working folder.
    EXPECT_EQ(JobFolder(u"/jobs/weekly.tallowin"_s), u"/jobs"_s);
    EXPECT_EQ(JobFolder(u"/jobs/lnk/../weekly.tallowin"_s), u"/jobs/lnk/.."_s);
    EXPECT_EQ(JobFolder(u"/weekly.tallowin"_s), u"/"_s);
    EXPECT_EQ(JobFolder(u"weekly.tallowin"_s), WorkingFolder());
}

// Beside a symbolic link "lnk" to "sub/target", "lnk/../a.csv" is sub/a.csv: a job reads the
// file the system opens for the path, whether the ".." comes from a path written into the job,
// from the job's own path, or from a path the job keeps relative.
TEST(JobPaths, ALinkFollowedByDotDotIsResolvedByTheSystem) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "beside the link");
    folder.write(u"sub/a.csv"_s, "beside the target");
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u"sub/target"_s)));
    // QFile::link makes a symbolic link whose relative target is read from the link's own folder,
    // so "lnk" leads to sub/target.
    ASSERT_TRUE(QFile::link(u"sub/target"_s, folder.filePath(u"lnk"_s)));
    struct Case {
        const char* name;
        QString jobPath;
        QByteArray stored;
    };
    // Each stored text is used both as the input and as the output path. In the third case the job
    // lies inside lnk, so "../a.csv" is measured from there and the system takes it to sub/a.csv.
    const std::vector<Case> cases = {
        {"relative, through the link", u"j.tallowin"_s, "lnk/../a.csv"},
        {"absolute, through the link", u"j.tallowin"_s,
         (folder.path() + u"/lnk/../a.csv"_s).toUtf8()},
        {"the job's folder reached through the link", u"lnk/j.tallowin"_s, "../a.csv"},
    };
    for (const Case& c : cases) {
        // write returns the full path of the file it wrote, which is then read as the job.
        const QString job = folder.write(
            c.jobPath, "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"" +
                           c.stored + "\"}], \"output\": {\"format\": \"text\", \"path\": \"" +
                           c.stored + "\"}}");
        const Job read = ReadJobFile(job);
        // The output path is only read here, to show that it resolves through the link just as the
        // input does.
        EXPECT_EQ(ReadFileBytes(read.inputs.front().path), "beside the target") << c.name;
        EXPECT_EQ(ReadFileBytes(read.outputPath), "beside the target") << c.name;

        // Written again, the job keeps reading the same file.
        WriteJobFile(read, job);
        EXPECT_EQ(ReadFileBytes(ReadJobFile(job).inputs.front().path), "beside the target")
            << c.name;
    }
}

// Each kind of bad job file, with the field the message must name.
struct BadJobCase {
    const char* name;
    QByteArray bytes;
    // After "weekly.tallowin: ". Of text that is not JSON, the line is told and then the
    // parser's own column and words, which are not checked here.
    QString message;
};

// Each message is compared whole, except those ending ", ", which are compared as a prefix.
const std::vector<BadJobCase> kBadJobs = {
    {"Empty", "", u"not valid JSON at line 1, "_s},
    {"NotJson", "{\n  \"version\": 1,\n  \"command\" \"all\"\n}", u"not valid JSON at line 3, "_s},
    {"TrailingText", "{\"version\": 1, \"command\": \"all\", \"inputs\": []} x",
     u"not valid JSON at line 1, "_s},
    {"List", "[1, 2]", u"not a job: the file holds a list instead of an object"_s},
    {"NoVersion", "{\"command\": \"all\", \"inputs\": []}", u"field 'version': missing"_s},
    {"VersionAsText", "{\"version\": \"1\", \"command\": \"all\", \"inputs\": []}",
     u"field 'version': expected a number, found text"_s},
    {"UnknownVersion", "{\"version\": 2, \"command\": \"all\", \"inputs\": []}",
     u"field 'version': unknown version 2 (this program reads version 1)"_s},
    {"NoCommand", "{\"version\": 1, \"inputs\": []}", u"field 'command': missing"_s},
    {"UnknownCommand", "{\"version\": 1, \"command\": \"grep\", \"inputs\": []}",
     u"field 'command': unknown command 'grep' (one of all, containing, not-containing, "
     u"numbers, between, textset is expected)"_s},
    {"CommandAsNumber", "{\"version\": 1, \"command\": 3, \"inputs\": []}",
     u"field 'command': expected text, found a number"_s},
    {"TextMissing", "{\"version\": 1, \"command\": \"containing\", \"inputs\": []}",
     u"field 'text': missing (command 'containing' needs it)"_s},
    {"TextAsList",
     "{\"version\": 1, \"command\": \"not-containing\", \"text\": [], \"inputs\": []}",
     u"field 'text': expected text, found a list"_s},
    {"EndMarkerMissing",
     "{\"version\": 1, \"command\": \"between\", \"start\": \"a\", \"inputs\": []}",
     u"field 'end': missing (command 'between' needs it)"_s},
    {"TextOfAnotherCommand",
     "{\"version\": 1, \"command\": \"containing\", \"text\": \"a\", \"numbers\": \"1\", "
     "\"inputs\": []}",
     u"field 'numbers': not used by command 'containing'"_s},
    {"UnknownField", "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"dedupe\": true}",
     u"field 'dedupe': unknown field"_s},
    {"OptionAsText",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"removeDuplicates\": \"yes\"}",
     u"field 'removeDuplicates': expected true or false, found text"_s},
    {"NoInputs", "{\"version\": 1, \"command\": \"all\"}", u"field 'inputs': missing"_s},
    // The search options are for the commands that compare that way.
    {"RegexForNumbers",
     "{\"version\": 1, \"command\": \"numbers\", \"numbers\": \"1\", \"regex\": true, "
     "\"inputs\": []}",
     u"field 'regex': only for 'containing' and 'not-containing'"_s},
    {"WholeWordForMarkers",
     "{\"version\": 1, \"command\": \"between\", \"start\": \"a\", \"end\": \"b\", "
     "\"wholeWord\": true, \"inputs\": []}",
     u"field 'wholeWord': only for 'containing', 'not-containing' and 'textset'"_s},
    {"MatchCaseAsText",
     "{\"version\": 1, \"command\": \"containing\", \"text\": \"a\", \"matchCase\": "
     "\"yes\", \"inputs\": []}",
     u"field 'matchCase': expected true or false, found text"_s},
    {"RegexThatDoesNotCompile",
     "{\"version\": 1, \"command\": \"not-containing\", \"text\": \"a(b\", \"regex\": "
     "true, \"inputs\": []}",
     u"field 'text': the regular expression cannot be used: missing closing parenthesis at "
     u"offset 3"_s},
    {"InputsAsObject", "{\"version\": 1, \"command\": \"all\", \"inputs\": {}}",
     u"field 'inputs': expected a list of inputs, found an object"_s},
    {"InputAsText",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"a\"}, \"b\"]}",
     u"field 'inputs[1]': expected an object with one of 'file', 'folder', 'list' or 'list0', "
     u"found text"_s},
    {"InputOfNoKind", "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"path\": \"a\"}]}",
     u"field 'inputs[0]': expected an object with one of 'file', 'folder', 'list' or 'list0'"_s},
    {"InputOfTwoKinds",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"a\", \"list\": \"b\"}]}",
     u"field 'inputs[0]': both 'file' and 'list': one input names one of them"_s},
    {"EmptyPath", "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"\"}]}",
     u"field 'inputs[0].file': the path is empty"_s},
    {"PathWithNul",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"a\\u0000\"}]}",
     u"field 'inputs[0].file': a path holds no NUL character"_s},
    {"FolderWithoutExtension",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"folder\": \"logs\"}]}",
     u"field 'inputs[0].extension': missing"_s},
    {"FolderWithEmptyExtension",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"folder\": \"logs\", \"extension\": "
     "\"\"}]}",
     u"field 'inputs[0].extension': the extension is empty (\"*\" takes every file)"_s},
    {"UnknownInputField",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"list\": \"l\", \"extension\": "
     "\"csv\"}]}",
     u"field 'inputs[0].extension': unknown field"_s},
    {"MembersAsNumber",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"a.zip\", \"members\": 1}]}",
     u"field 'inputs[0].members': expected text, found a number"_s},
    {"ItemsAsText", "{\"version\": 1, \"command\": \"textset\", \"items\": \"a\", \"inputs\": []}",
     u"field 'items': expected a list of texts, found text"_s},
    {"ItemAsNumber",
     "{\"version\": 1, \"command\": \"textset\", \"items\": [\"a\", 2], \"inputs\": []}",
     u"field 'items[1]': expected text, found a number"_s},
    {"UnknownOutputFormat",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"output\": {\"format\": \"pdf\", "
     "\"path\": \"o\"}}",
     u"field 'output.format': unknown format 'pdf' ('text', 'xlsx' or 'csv' is expected)"_s},
    {"FieldsForMarkers",
     "{\"version\": 1, \"command\": \"between\", \"start\": \"a\", \"end\": \"b\", \"fields\": "
     "true, \"inputs\": []}",
     u"field 'fields': not for 'between': its fragments are no records"_s},
    {"DelimiterWithoutFields",
     "{\"version\": 1, \"command\": \"all\", \"delimiter\": \";\", \"inputs\": []}",
     u"field 'delimiter': only with 'fields'"_s},
    {"LongDelimiter",
     "{\"version\": 1, \"command\": \"all\", \"fields\": true, \"delimiter\": \";;\", "
     "\"inputs\": []}",
     u"field 'delimiter': expected one character other than a quote or a line end, found ';;'"_s},
    {"QuoteDelimiter",
     "{\"version\": 1, \"command\": \"all\", \"fields\": true, \"delimiter\": \"\\\"\", "
     "\"inputs\": []}",
     u"field 'delimiter': expected one character other than a quote or a line end, found '\"'"_s},
    {"ColumnForAll",
     "{\"version\": 1, \"command\": \"all\", \"fields\": true, \"column\": \"x\", \"inputs\": "
     "[]}",
     u"field 'column': not for 'all': it searches no column"_s},
    {"ColumnWithoutFields",
     "{\"version\": 1, \"command\": \"containing\", \"text\": \"a\", \"column\": \"x\", "
     "\"inputs\": []}",
     u"field 'column': only with 'fields'"_s},
    {"OutputWithoutPath",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"output\": {\"format\": \"text\"}}",
     u"field 'output.path': missing"_s},
    {"OutputAsText",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"output\": \"o.txt\"}",
     u"field 'output': expected an object with 'format' and 'path', found text"_s},
    // A key given twice is refused wherever it stands, even with the same value; the parser
    // alone would keep the last.
    {"RepeatedField",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"command\": \"containing\"}",
     u"field 'command': given twice"_s},
    {"RepeatedWithTheSameValue",
     "{\"version\": 1, \"version\": 1, \"command\": \"all\", \"inputs\": []}",
     u"field 'version': given twice"_s},
    {"RepeatedThroughAnEscape",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"comm\\u0061nd\": \"all\"}",
     u"field 'command': given twice"_s},
    {"RepeatedThroughAnEscapedSlash",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"a/b\": 1, \"a\\/b\": 2}",
     u"field 'a/b': given twice"_s},
    {"RepeatedThroughAUnicodeEscape",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"caf\\u00e9\": 1, \"caf\xC3\xA9\": "
     "2}",
     u"field 'caf\u00e9': given twice"_s},
    {"RepeatedInAnInput",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"a\"}, {\"file\": \"b\", "
     "\"file\": \"c\"}]}",
     u"field 'inputs[1].file': given twice"_s},
    {"RepeatedInTheOutput",
     "{\"version\": 1, \"command\": \"all\", \"inputs\": [], \"output\": {\"format\": \"text\", "
     "\"path\": \"a\", \"path\": \"b\"}}",
     u"field 'output.path': given twice"_s},
    {"RepeatedDeepInsideAList",
     "{\"version\": 1, \"command\": \"textset\", \"items\": [\"a\", [{\"x\": {\"y\": 1, \"y\": "
     "2}}]], "
     "\"inputs\": []}",
     u"field 'items[1][0].x.y': given twice"_s},
};

// The parameter is the bad file's bytes together with the message it must give.
class BadJobFile : public ::testing::TestWithParam<BadJobCase> {};

// Only JobFileError is caught; a parse that throws anything else, or throws nothing, fails the
// test.
TEST_P(BadJobFile, IsRefusedNamingTheFileAndTheField) {
    try {
        ParseJob(GetParam().bytes, kFolder, u"weekly.tallowin"_s);
        FAIL() << "taken";
    } catch (const JobFileError& error) {
        const QString expected = u"weekly.tallowin: "_s + GetParam().message;
        // Only the messages for text that is not JSON end this way, because the parser's column
        // and wording after them are not fixed.
        if (expected.endsWith(u", "_s)) {
            EXPECT_TRUE(error.description().startsWith(expected))
                << error.description().toStdString();
        } else {
            EXPECT_EQ(error.description(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BadJobFile, ::testing::ValuesIn(kBadJobs),
                         [](const auto& info) { return std::string(info.param.name); });

// Search options are written only when on, so a job without them is the file it always was.
TEST(JobFile, SearchOptionsAreWrittenOnlyWhenOn) {
    Job job;
    job.command = Command::Containing;
    job.text = u"err"_s;
    // No option is on, so no option key is written; matchCase stands for all three.
    EXPECT_FALSE(JobFileText(job, kFolder).contains("matchCase"));
    job.search.wholeWord = true;
    const QByteArray text = JobFileText(job, kFolder);
    EXPECT_TRUE(text.contains("\"wholeWord\": true")) << text.constData();
    // Only the option that is on is written.
    EXPECT_FALSE(text.contains("regex")) << text.constData();
}

// Without CSV fields a job is the file it always was.
TEST(JobFile, FieldOptionsAreWrittenOnlyWhenOn) {
    Job job;
    job.command = Command::All;
    // Fields are off, so no field option is written at all.
    EXPECT_FALSE(JobFileText(job, kFolder).contains("fields"));
    job.fields = true;
    const QByteArray text = JobFileText(job, kFolder);
    EXPECT_TRUE(text.contains("\"fields\": true")) << text.constData();
    // With fields on, delimiter and column that were never set are still left out.
    EXPECT_FALSE(text.contains("delimiter")) << text.constData();
    EXPECT_FALSE(text.contains("column")) << text.constData();
}

// Version 1.0 is taken as 1, as JSON numbers have no separate integer form, and an output of null
// counts as no output.
TEST(JobFile, OptionalFieldsTakeTheirDefaults) {
    const Job job = ParseJob(
        "{\"version\": 1.0, \"command\": \"all\", \"inputs\": [], "
        "\"output\": null}",
        kFolder, u"j"_s);
    EXPECT_FALSE(job.removeDuplicates);
    EXPECT_FALSE(job.showSourceFilename);
    EXPECT_EQ(job.search, SearchOptions{});
    EXPECT_EQ(job.output, JobOutputFormat::None);
    EXPECT_TRUE(job.inputs.empty());
}

// Keys are told apart by the object they stand in, and a text that looks like a key is not one.
TEST(JobFile, TheSameKeyInOtherObjectsAndKeysInsideTextsAreNoRepeats) {
    // The text holds an escaped quote, a key-like fragment and brackets. 'members' and the output
    // 'path' take key names as their values. None of these may count as a repeated key or end a
    // value early.
    const Job job = ParseJob(
        "{\"version\": 1, \"command\": \"containing\", \"text\": \"\\\", \\\"command\\\": {[\", "
        "\"inputs\": [{\"file\": \"a\"}, {\"file\": \"b\", \"members\": \"file\"}], "
        "\"output\": {\"format\": \"text\", \"path\": \"text\"}}",
        kFolder, u"j"_s);
    EXPECT_EQ(job.text, u"\", \"command\": {["_s);
    EXPECT_EQ(job.inputs.size(), 2u);
    // The output path "text" is relative, so it is read under the job folder.
    EXPECT_EQ(job.outputPath, kFolder + u"/text"_s);
}

// A UTF-8 mark before the object is skipped, and the rest is read as UTF-8.
TEST(JobFile, AUtf8MarkIsSkipped) {
    const Job job = ParseJob(
        "\xEF\xBB\xBF{\"version\": 1, \"command\": \"containing\", "
        "\"text\": \"caf\xC3\xA9\", \"inputs\": []}",
        kFolder, u"j"_s);
    EXPECT_EQ(job.text, u"café"_s);
}

// Inside a text a U+FEFF is a character like any other, also where a text begins; an error
// after one is placed in the file's own bytes.
TEST(JobFile, AUtf8MarkInsideATextIsKept) {
    const Job job = ParseJob(
        "\xEF\xBB\xBF{\"version\": 1, \"command\": \"containing\", "
        "\"text\": \"\xEF\xBB\xBFid\", \"inputs\": []}",
        kFolder, u"j"_s);
    EXPECT_EQ(job.text, u"\uFEFFid"_s);
    // The same error six bytes further on than without the two marks.
    const auto refusal = [](const QByteArray& bytes) {
        try {
            ParseJob(bytes, kFolder, u"j"_s);
        } catch (const JobFileError& error) {
            return error.description();
        }
        return u"taken"_s;
    };
    // Column 15 is where the parser stops on the bare x.
    const QString plain = refusal("{\"text\": \"\", x}");
    ASSERT_TRUE(plain.contains(u"line 1, column 15"_s)) << plain.toStdString();
    // The two marks inside the text are three bytes each, so the same error moves from column 15
    // to 21. Columns count the file's bytes, not characters.
    EXPECT_EQ(refusal("{\"text\": \"\xEF\xBB\xBF\xEF\xBB\xBF\", x}"),
              QString(plain).replace(u"column 15"_s, u"column 21"_s));
}

// Input paths inside the job file's folder are stored relative to that folder and read back to the
// same job.
TEST(JobFile, WrittenAndReadOnDisk) {
    TempFolder folder;
    Job job;
    job.command = Command::Numbers;
    job.numbers = u"1,3"_s;
    job.inputs = {File(folder.filePath(u"data/a.csv"_s))};
    const QString path = folder.filePath(u"weekly.tallowin"_s);
    WriteJobFile(job, path);
    EXPECT_TRUE(ReadAll(path).contains("{\"file\": \"data/a.csv\"}"));
    EXPECT_EQ(ReadJobFile(path), job);

    // A second save replaces the first whole.
    job.numbers = u"2"_s;
    // The second save must leave no trace of the first, so the job read back holds only the new
    // numbers text.
    WriteJobFile(job, path);
    EXPECT_EQ(ReadJobFile(path).numbers, u"2"_s);
}

// A file that cannot be read or written is named in full in the message.
TEST(JobFile, FilesThatCannotBeReadOrWrittenAreNamed) {
    TempFolder folder;
    const QString missing = folder.filePath(u"none.tallowin"_s);
    try {
        ReadJobFile(missing);
        FAIL() << "read";
    } catch (const JobFileError& error) {
        // A missing file gets its own message, which names the path after "File not found: " and
        // not before it.
        EXPECT_EQ(error.description(), u"File not found: "_s + missing);
    }
    const QString broken = folder.write(u"broken.tallowin"_s, "{");
    try {
        ReadJobFile(broken);
        FAIL() << "read";
    } catch (const JobFileError& error) {
        // A file that is not JSON is named by its full path in front of the usual parse message.
        EXPECT_TRUE(error.description().startsWith(broken + u": not valid JSON"_s))
            << error.description().toStdString();
    }
    // Writing into a folder that does not exist throws Failure and creates none of the missing
    // folders.
    EXPECT_THROW(WriteJobFile(Job{}, folder.filePath(u"no/such/folder/j.tallowin"_s)), Failure);
    EXPECT_FALSE(QDir(folder.filePath(u"no"_s)).exists());
}

// What each command takes, as the command line and job files name it.
struct CommandShape {
    const char* name;
    // Its texts' job field names, in the order of its command-line arguments.
    QStringList jobFields;  // its texts, in the order of its command-line arguments
    bool takesItems;
};

// Listed in the same order as CommandTable, since the entries are compared by position.
const CommandShape kCommandShapes[] = {
    {"all", {}, false},
    {"containing", {u"text"_s}, false},
    {"not-containing", {u"text"_s}, false},
    {"numbers", {u"numbers"_s}, false},
    {"between", {u"start"_s, u"end"_s}, false},
    {"textset", {}, true},
};

// Each entry must match its shape. EntryNamed and EntryOf must return that very entry, not a copy,
// and names must be unique, since removeDuplicates counts what it drops.
TEST(CommandTable, NamesEveryCommandOnceByItsCommandLineName) {
    ASSERT_EQ(CommandTable().size(), std::size(kCommandShapes));
    QStringList names;
    for (size_t k = 0; k < CommandTable().size(); ++k) {
        const CommandEntry& entry = CommandTable()[k];
        const CommandShape& shape = kCommandShapes[k];
        SCOPED_TRACE(shape.name);
        names.append(entry.name);
        EXPECT_EQ(entry.name, QString::fromUtf8(shape.name));
        // Compared by address, so lookup by name gives the table's own entry.
        EXPECT_EQ(EntryNamed(entry.name), &entry);
        EXPECT_EQ(&EntryOf(entry.command), &entry);
        QStringList fields;
        for (const CommandText& text : entry.texts) {
            fields.append(text.jobField);
        }
        EXPECT_EQ(fields, shape.jobFields);
        EXPECT_EQ(entry.takesItems, shape.takesItems);
        EXPECT_NE(entry.run, nullptr);
    }
    EXPECT_EQ(names.removeDuplicates(), 0);
    // Lookup by name is exact: a different case, an empty name or a trailing space finds nothing.
    for (const QString& unknown : {u"All"_s, u"grep"_s, QString(), u"containing "_s}) {
        EXPECT_EQ(EntryNamed(unknown), nullptr) << unknown.toStdString();
    }
}

// A command's texts set from its command-line arguments land in the fields the table names,
// come back as the same arguments, and go through a job file under their field names.
TEST(CommandTable, EveryCommandsTextsGoThroughItsArgumentsAndAJobFile) {
    // Each argument is made unique, such as "between text 2", so that a text landing in the wrong
    // field shows up.
    for (const CommandEntry& entry : CommandTable()) {
        SCOPED_TRACE(entry.name.toStdString());
        QStringList arguments;
        for (size_t k = 0; k < entry.texts.size(); ++k) {
            arguments.append(entry.name + u" text "_s + QString::number(k + 1));
        }
        Job job;
        job.command = entry.command;
        // SetCommandArguments fills the command's texts in argument order, and CommandArguments
        // must give the same list back.
        SetCommandArguments(job, arguments);
        EXPECT_EQ(CommandArguments(job), arguments);
        RunDescription expected;
        expected.command = entry.command;
        for (size_t k = 0; k < entry.texts.size(); ++k) {
            // texts[k].field is a pointer to a member of RunDescription; it sets the field that
            // the k-th argument should have filled.
            expected.*entry.texts[k].field = arguments[qsizetype(k)];
        }
        // The job is compared only as its RunDescription base, so inputs and output play no part
        // yet.
        EXPECT_EQ(static_cast<const RunDescription&>(job), expected);
        // Items are set only for the command that takes them, as 'items' is written only for that
        // command.
        if (entry.takesItems) {
            job.items = {u"apple"_s, u"pear"_s};
        }
        job.inputs = {File(kFolder + u"/a.csv"_s)};

        const QByteArray text = JobFileText(job, kFolder);
        EXPECT_TRUE(text.contains("\"command\": \"" + entry.name.toUtf8() + "\"")) << text.data();
        // Each text is written under its job field name with the argument's value.
        for (const CommandText& field : entry.texts) {
            EXPECT_TRUE(text.contains("\"" + field.jobField.toUtf8() + "\": \"" +
                                      (job.*field.field).toUtf8() + "\""))
                << text.data();
        }
        EXPECT_EQ(text.contains("\"items\""), entry.takesItems) << text.data();
        const Job again = ParseJob(text, kFolder, u"j"_s);
        // Read back, the job equals the one written and gives the same arguments, so the table's
        // field names work both ways.
        EXPECT_EQ(again, job);
        EXPECT_EQ(CommandArguments(again), arguments);
    }
}

}  // namespace
}  // namespace tallowin
