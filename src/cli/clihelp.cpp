/*
 * Builds the three texts the command line prints on its own: the --help text, the --version line
 * and the two-line usage error. The help is put together on each call from a fixed part before the
 * command list, one generated line per entry of the command table, and a fixed part after it. A
 * command added to the table therefore appears in the help without editing either literal. The
 * version and usage-error texts both begin with kProgramName and end in a newline, so the caller
 * can print them as whole lines.
 */
#include "cli/clihelp.h"

#include "cli/diagnosticoutput.h"
#include "extract/commandtable.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The README holds a copy of the whole text; a test keeps the two the same. The commands are
// listed from the command table, between these two parts.
constexpr char16_t kHelpBeforeCommands[] =
    uR"HELP(Usage: tallowin-cli COMMAND [OPTIONS] [--] [FILE...]
       tallowin-cli run JOB [OUTPUT OPTIONS]

Extracts lines and fragments of text from many CSV or text files into one list of
results, by the same rules as the Tallowin window, and prints or saves the results.

Commands:
)HELP";

// What follows the commands of the table.
constexpr char16_t kHelpAfterCommands[] =
    uR"HELP(  run JOB                  the job file JOB: its inputs, command, texts, options and output

Inputs, gathered in this order into the file list: the FILE arguments, then each --list
and --list0 in the order given, then each --folder.
  -                        as a FILE: standard input, read as one file
  --list F                 the paths listed in F (the rules of "Load List Of Files From Text File")
  --list0 F                the paths in F, each ended by a NUL (as find -print0 writes them)
  --folder DIR             the files of DIR and below (the rules of "Add All CSV Files In Folder")
  --ext EXT                extension for --folder; default csv; * for every file
  --item TEXT              a text-set item (repeatable, in order)
  --items-file F           text-set items from F (the rules of "Load Multiple Items From Text File")

Options:
  --dedupe                 "Remove duplicate results"
  --source                 "Show source filename next to extracted text"
  -s, --match-case         "Match case": texts compare code point by code point (containing,
                           not-containing, textset, between)
  -w, --word               "Whole word": a match counts only where no letter, mark, digit or
                           '_' stands right before or after it (containing, not-containing,
                           textset)
  -P, --regex              "Regular expression": TEXT is a Perl-compatible regular expression
                           (PCRE2, Unicode classes), matched against each line without its line
                           end; a pattern that can match nothing at all, such as "x*", matches
                           every line (containing, not-containing)
  --fields                 "CSV fields": read CSV inputs as records of fields, each file's
                           first record its header (all, containing, not-containing,
                           numbers, textset)
  --delimiter C            the delimiter of every file, one character or 'tab' (--fields;
                           default: each file's own, from its first record)
  --column NAME            search the field of column NAME only (--fields; containing,
                           not-containing, textset)
  --save-text F            write F exactly as "Save Results As Text File" writes it (all rows checked)
  --save-xlsx F            write F as "Save Results As Excel File" fills its sheet
  --save-csv F             write F as "Save Results As CSV File" writes it
  --csv-no-bom             --save-csv without the byte-order mark
  --csv                    print the results as CSV: a header line first, then one record
                           a result
  --problems-file F        write the problem lines of standard error to F as well
  --clipboard-format       print the results in the text layout of "Copy Results To Clipboard"
  -0, --null               end each printed result with NUL instead of LF
  -q, --quiet              no progress; otherwise progress goes to stderr when stderr is a terminal
  --write-job JOB          write the job this command line describes to JOB and run nothing
  -h, --help               show this help and exit
  --version                show the version and exit
An option that takes a value accepts it as the next argument or after "=" (--ext=txt).
Options may stand anywhere; "--" ends them, so a TEXT, LIST or FILE that begins with "-"
goes after it. Short options can be grouped (-0q).

TEXT, LIST and markers:
  TEXT and the markers X and Y are taken exactly as given, blanks included; TEXT and X are
  found with case ignored, Y with case. LIST is line numbers counted from 1 and separated
  by commas, in the order wanted ("3,1,3"); blanks around a number are allowed, and a
  fraction goes to the nearest whole number.

CSV fields:
  With --fields a record is a line, or several lines joined while a quoted field is open
  (RFC 4180: quotes, doubled quotes, line breaks inside quotes); a quote still open when
  the file ends is a problem naming the file and line, and its record is taken as it
  stands. Each file's first record is its header, not a result; the delimiter is the one
  of ',', ';', TAB and '|' found most often outside quotes in it (a tie: ','). The
  columns are the union of the header names in order of first appearance (then the
  source); fields beyond a file's header go under "Field N". "numbers" counts records,
  the header being record 1. --column NAME names a column of the first input's header;
  another name is refused with those that exist, and a later file without it is a
  problem. Printed without --csv, each result is its record written as CSV.

Files and folders:
  Files are read in blocks, so any size works in little memory; the byte-order mark
  decides the encoding (UTF-8, UTF-16 or UTF-32), and a file without one is read as UTF-8
  with Windows-1252 for invalid bytes. Lines end at LF, CR LF or a lone CR. A line of
  more than a megabyte is searched piece by piece; one that is a result is read again and
  counts against the memory results may take (TALLOWIN_MEMORY_BUDGET=BYTES sets it).
  A file ending in .gz, .bz2, .xz, .zst or .lz4 is read as its decompressed content. An
  archive (.zip, .7z, .tar, .tar.gz, .tgz and other compressed tars) is read member by
  member, regular members only, each named ARCHIVE/MEMBER (a compressed member, such as
  a.csv.gz, as its content); a member that is encrypted or damaged is a problem, and the
  other members are still read. Nothing is extracted to disk. Every format's own checksums
  are checked: a damaged stream, or bytes not in the format the name asks for ("not a
  gzip file"), is a problem naming the file.
  --folder takes DIR and every folder below it, breadth first, each folder's files sorted
  by name ignoring case; a file is named as DIR as given, "/", then its path below DIR.
  A folder that cannot be listed (no permission) is a problem naming it; the others are
  still scanned.
  With --ext EXT it also takes NAME.EXT with a compression suffix (a.csv.gz), and every
  archive, of which only the members ending in .EXT (or .EXT.gz and the like) are read.
  --ext '*' takes every file, with or without an extension. Names starting with "~" are
  skipped; names starting with "." are taken.
  --list takes every line of F as one path, as it stands; lines end at CR, CR LF or LF,
  and an empty line names no file (a line of blanks is still a path).
  --list0 takes the bytes of F up to each NUL as one path, exactly as they are, line ends
  included; a final NUL adds no empty name, and an empty name names no file.
  --items-file takes every line of F that is not blank, as it stands; --item "" adds nothing.
  Items are taken in the order their options are given.

Jobs:
  A job file (.tallowin, UTF-8 JSON, "version": 1) holds the inputs (files; folders with
  their extension, scanned anew at every run; list files, read anew at every run), the
  command with its texts, the options and at most one output (--save-text, --save-xlsx
  or --save-csv). --write-job writes one from the rest of the command line: paths are made
  absolute, ".." kept as written (after a symbolic link it leads where the system says),
  and a path inside JOB's folder tree is kept relative to that folder, so the folder can
  be moved or shared whole; --items-file is read then and its items kept in the job.
  Standard input, --problems-file, --clipboard-format and -0 are not kept in a job.
  The window's "Save Job..." writes the same files and "Open Job..." reads them.
  "run JOB" takes only the output options: --save-text, --save-xlsx or --save-csv replace
  the job's output, and --problems-file, --clipboard-format, --csv, --csv-no-bom, -0 and
  -q hold as given. A job file
  that is not valid JSON, has an unknown version, command or field, a field given twice,
  or a field of the wrong type is a usage error naming the file and the field; nothing
  is read or written.

Standard input:
  "-" names standard input: as a FILE it is one input, named "(standard input)" in
  results (--source) and problems and read as a file is; "--list -" and "--list0 -"
  read the list from it. It can be read only once: naming it twice in one run is a
  usage error. A file named "-" is given as ./-. With standard input and standard output
  both pipes, "containing TEXT -" is a filter: results are written as they are found.

Standard output:
  Each result followed by LF (NUL with -0); with --source the source path as gathered, a
  TAB, then the result. UTF-8 without a byte-order mark. A result of "between" may hold
  line breaks: use -0 to keep results apart. Results are written as they are found; a
  reader that goes away ends the run quietly.
  With --clipboard-format the clipboard's layout instead: columns padded with blanks and
  separated by a TAB, trailing blanks removed, CR LF after every line (not with -0).
  With --csv: RFC 4180, quotes only where needed, CR LF after every line, no byte-order
  mark; the header names the fields (or "Results"), and "Source" with --source. Streamed,
  the header is printed before later files are read: a column that a later file adds
  stands without a name (standard error says so; --save-csv writes every name).
  With --save-text, --save-xlsx or --save-csv (and no --clipboard-format or --csv)
  standard output stays empty.

Files written:
  --save-text F: a caption line, then one line per result; every cell padded with blanks
  to its column's widest text and followed by a TAB; CR LF after every line; UTF-8 without
  a byte-order mark. With no results, the caption line alone.
  --save-csv F: the header line, then one line per result, as --csv prints them, UTF-8
  with a byte-order mark so that spreadsheet programs read it right (--csv-no-bom leaves
  it out); the header names every column the run found.
  --save-xlsx F: the captions in row 1, then one row per result; every cell is a text,
  never a formula, kept as it is (with --fields, one column per field, and a field that
  is a plain decimal number reading back exactly is a number). A sheet holds at most
  1,048,576 rows: the results beyond are left out, and standard error says how many.
  Both replace F only once it is complete; F may be a symbolic link or a device.
  A replaced F keeps its owner, group and mode where the system allows; an F that
  could not be written directly (no write permission, a link in a loop) is refused
  with the system's reason and kept as it is. Two outputs (--save-text, --save-xlsx,
  --problems-file, --write-job, a job's output) on one file, or an output that is an
  input (a FILE, a file of a --folder, a list or items file) or the job file, are refused
  before anything runs.

Standard error:
  One line per problem, naming the command and the file or the piece of LIST; progress
  only when standard error is a terminal and --quiet is not given. A control character
  in a message or the progress line (in a file name, say) is shown as \x and two hex
  digits, ESC as \x1b, wherever standard error goes; standard output stays as it is.
  --problems-file F: the problem lines (unreadable inputs, outputs not written; no notes,
  refusals or progress) exactly as on standard error, UTF-8, LF after each. F is replaced
  at the end of every run that is not a usage error: empty when there was no problem, the
  problems so far when the run was stopped.

Stopping:
  SIGINT (Ctrl+C), SIGTERM and SIGHUP end the run at once, even inside a large file or
  while waiting for a slow reader of standard output. Results already written stay;
  --save-text and --save-xlsx leave F exactly as it was and no temporary file behind.
  The last line on standard error is "tallowin-cli: stopped". A signal that comes once
  every result was found and every file is in place stops nothing: the run ends as whole.

Exit status:
  0  every input was read (a LIST piece that does not convert is reported, and its
     leading number, if any, is used)
  1  one or more inputs (FILE, --list, --list0 or --items-file files) could not be
     read, or an output could not be written (standard output and standard error too,
     for --help and --version as well); every other input is processed and every
     output written
  2  wrong usage (standard input named twice, a job file that cannot be taken), or a
     refusal of the window: an empty TEXT, LIST or marker, a text set without items, no
     input file gathered ("No files added."); no input file is read and nothing but the
     --problems-file is written; outputs that would replace each other, an input or the
     job file: nothing at all is written
  128 + the signal's number: stopped (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP)

Examples:
  tallowin-cli all a.csv b.csv > everything.txt
  tallowin-cli containing pineapple --folder data --dedupe
  tallowin-cli not-containing ",0," --list files.txt --save-text kept.txt
  tallowin-cli containing -s -w ERR --folder logs --ext log
  tallowin-cli containing -P '2026-0[1-3]-\d\d' --folder reports
  tallowin-cli numbers 1,3,4 --source --folder reports --ext txt
  tallowin-cli between "<b>" "</b>" -0 page1.html page2.html | xargs -0 -n1 echo
  tallowin-cli textset --item apple --items-file fruits.txt --folder data --save-xlsx fruit.xlsx
  zcat logs/*.gz | tallowin-cli containing timeout - > timeouts.txt
  find logs -name '*.log' -print0 | tallowin-cli containing error --source --list0 -
  tallowin-cli containing timeout --folder logs --save-text t.txt --write-job weekly.tallowin
  tallowin-cli run weekly.tallowin
)HELP";

// One line a command: its words, what it gives and the window's caption for it.
QString CommandLines() {
    // The lines are added in the table's order, and each ends in "\n", so kHelpAfterCommands
    // starts on a fresh line right after the last command.
    QString lines;
    for (const CommandEntry& entry : CommandTable()) {
        // The usage is the command's name followed by each of its text arguments, separated by
        // single blanks. An entry named N with texts X and Y gives "N X Y". An entry with no texts
        // gives just its name.
        QString usage = entry.name;
        for (const CommandText& text : entry.texts) {
            usage += u' ' + text.argument;
        }
        // Two leading blanks plus a usage padded to 23 characters plus two more blanks put every
        // summary after 27 characters, the same column where the literal's own descriptions start
        // ("  run JOB" and "  --list F" are both padded to 27). leftJustified pads but does not
        // cut, so a usage longer than 23 characters, or a summary longer than 45, pushes the rest
        // of its own line to the right. The caption follows in double quotes inside parentheses,
        // as the window shows it.
        lines += u"  "_s + usage.leftJustified(23) + u"  "_s + entry.summary.leftJustified(45) +
                 u" (\""_s + entry.caption + u"\")\n"_s;
    }
    return lines;
}

}  // namespace

QString HelpText() {
    // fromUtf16 with no length reads each char16_t array up to its terminating zero, so the whole
    // raw literal is taken, including its final newline.
    return QString::fromUtf16(kHelpBeforeCommands) + CommandLines() +
           QString::fromUtf16(kHelpAfterCommands);
}

QString VersionText() {
    // QStringLiteral needs an actual string literal, so TALLOWIN_VERSION must expand to a narrow
    // quoted string. The trailing newline makes the output a complete line.
    return kProgramName + u" "_s + QStringLiteral(TALLOWIN_VERSION) + u'\n';
}

QString UsageErrorText(const QString& error) {
    // The error is passed through PrintableText before it is joined in, and the second line
    // repeats the program name inside the suggested --help command, giving "NAME: ERROR\nTry 'NAME
    // --help' for more information.\n". CliMain prints this to standard error with the usage exit
    // status.
    return kProgramName + u": "_s + PrintableText(error) + u"\nTry '"_s + kProgramName +
           u" --help' for more information.\n"_s;
}

}  // namespace tallowin
