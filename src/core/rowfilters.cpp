#include "core/rowfilters.h"

#include <vector>

#include "core/casefold.h"

namespace tallowin {

namespace {

void RemoveRowsWhere(ListViewModel& list, const QString& text, bool removeWhenFound) {
    const FoldedNeedle needle(text);
    std::vector<qsizetype> positions;
    const qsizetype count = list.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (needle.occursIn(list.text(i)) == removeWhenFound) {
            positions.push_back(i);
        }
    }
    list.removeRowsAt(positions);
}

}  // namespace

void RemoveRowsContaining(ListViewModel& list, const QString& text) {
    RemoveRowsWhere(list, text, true);
}

void RemoveRowsNotContaining(ListViewModel& list, const QString& text) {
    RemoveRowsWhere(list, text, false);
}

}  // namespace tallowin
