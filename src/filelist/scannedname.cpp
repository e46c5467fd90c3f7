/*
 * Decides whether a folder scan takes a file: a name that matches the pattern, a compressed file
 * that matches once its compression suffix is dropped, or any archive. For an archive, the pattern
 * without a leading "*." becomes the member extension, so "*.csv" gives "csv".
 */
#include "filelist/scannedname.h"

#include "core/inputreader.h"
#include "filelist/wildcard.h"

namespace tallowin {

ScannedName TakeScannedName(QStringView name, QStringView pattern) {
    if (MatchesWildcard(name, pattern)) {
        return {true, {}};
    }
    const InputForm form = InputFormOfName(name);
    if (form == InputForm::Compressed &&
        MatchesWildcard(NameWithoutCompressionSuffix(name), pattern)) {
        return {true, {}};
    }
    if (form != InputForm::Archive) {
        return {false, {}};
    }
    // "*.EXT" reads the archive's members named so.
    QStringView extension = pattern;
    if (extension.startsWith(u"*.")) {
        extension = extension.sliced(2);
    }
    return {true, extension.toString()};
}

}  // namespace tallowin
