#pragma once

#include <QByteArrayView>
#include <QString>

namespace tarsiko {

// The names a list shows, in its order, as the work over that list reads
// them: the exact bytes the folder gave and the text shown for each.
class ListedNames {
public:
    virtual ~ListedNames() = default;
    virtual qsizetype count() const = 0;
    virtual QByteArrayView bytes(qsizetype index) const = 0;
    virtual QString text(qsizetype index) const = 0;
};

} // namespace tarsiko
