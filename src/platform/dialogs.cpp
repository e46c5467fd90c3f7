#include "platform/dialogs.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The one extension a filter names: "Text Files (*.txt)" gives "txt"; a filter that names
// none, several or a pattern gives the empty text.
QString FilterExtension(const QString& filter) {
    static const QRegularExpression single(u"\\(\\*\\.([A-Za-z0-9_]+)\\)\\s*$"_s);
    const QRegularExpressionMatch match = single.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

QString PathWithFilterSuffix(const QString& path, const QString& filter) {
    const QString extension = FilterExtension(filter);
    const QString name = QFileInfo(path).fileName();
    if (extension.isEmpty() || name.isEmpty() || name.contains(u'.')) {
        return path;
    }
    return path + u'.' + extension;
}

}  // namespace tallowin
