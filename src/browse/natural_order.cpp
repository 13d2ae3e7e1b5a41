#include "browse/natural_order.h"

#include <QChar>

namespace tarsiko {

namespace {

// A digit run is written into the key as: the digit '0' (so numbers sort where
// digits do among other characters), then its number of significant digits
// lifted above every code point (a shorter number is a smaller one), then the
// significant digits themselves. Leading zeros do not count.
constexpr char32_t runMark = U'0';
constexpr char32_t lengthBase = 0x110000;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

NaturalKey naturalKey(QStringView text)
{
    NaturalKey key;
    key.reserve(size_t(text.size()) + 4);
    appendNaturalKey(text, key);
    return key;
}

void appendNaturalKey(QStringView text, NaturalKey &key)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = text[i].unicode();
        if (isDigit(u)) {
            qsizetype first = i;
            while (first < n && text[first].unicode() == u'0')
                ++first;
            qsizetype end = first;
            while (end < n && isDigit(text[end].unicode()))
                ++end;
            key.push_back(runMark);
            key.push_back(lengthBase + char32_t(end - first));
            for (qsizetype k = first; k < end; ++k)
                key.push_back(text[k].unicode());
            i = end;
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            ++i;
        }
        key.push_back(QChar::toCaseFolded(c));
        ++i;
    }
}

int naturalCompare(QStringView a, QStringView b)
{
    if (const int c = naturalKey(a).compare(naturalKey(b)); c != 0)
        return c < 0 ? -1 : 1;
    return a.compare(b, Qt::CaseSensitive);
}

} // namespace tarsiko
