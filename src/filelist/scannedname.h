#pragma once

#include <QString>
#include <QStringView>

namespace tallowin {

// Whether a folder scan for names matching `pattern` ("*.EXT") takes a file of this name: one
// that matches; a compressed one whose name matches without its compression suffix
// ("a.csv.gz"); every archive, of which only the members whose names end in ".EXT" (with or
// without a compression suffix) are read (`memberExtension`; null when every member is).
struct ScannedName {
    bool taken = false;
    QString memberExtension;
};
ScannedName TakeScannedName(QStringView name, QStringView pattern);

}  // namespace tallowin
