// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Fuzzes the number texts the settings keep: any stored text must either be
// refused or give a finite number in range, and what the writer produces must
// read back to a value that is written the same way again.
#include "core/app/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace tarsiko;

namespace {

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "number text property broken: %s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QChar sep = (data[0] & 1) ? QLatin1Char(',') : QLatin1Char('.');
    ++data;
    --size;

    // Stored text, as the settings file may hold it (any bytes).
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto f = textToSingle(text, sep)) {
        if (!std::isfinite(*f))
            fail("textToSingle gave a number that is not finite");
        const QString written = singleToText(*f, sep);
        const auto again = textToSingle(written, sep);
        if (!again)
            fail("a written single does not read back");
        if (singleToText(*again, sep) != written)
            fail("a written single reads back as another text");
    }
    if (const auto i = textToInt16(text, sep)) {
        if (*i < -32768 || *i > 32767)
            fail("textToInt16 out of range");
    }

    // Any float bit pattern through the writer.
    if (size >= 4) {
        float f;
        std::memcpy(&f, data, 4);
        const QString written = singleToText(f, sep);
        if (std::isfinite(f)) {
            const auto back = textToSingle(written, sep);
            if (!back)
                fail("a finite single is written as text that does not read back");
            if (singleToText(*back, sep) != written)
                fail("writing is not stable");
            // Whole numbers of twips (every window position) come back exact.
            if (f == std::trunc(f) && std::fabs(f) < 16777216.0f && *back != f)
                fail("a whole number does not read back exactly");
        }
        // A separator other than the point never leaves a point behind.
        if (sep != QLatin1Char('.') && written.contains(QLatin1Char('.')))
            fail("point left in the text");
    }
    return 0;
}
