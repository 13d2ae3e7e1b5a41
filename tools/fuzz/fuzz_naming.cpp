// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Fuzzes the naming rule with any template, extension text and entry bytes:
// a name it gives must be one plain entry of the same folder, numbered names
// must be exactly template + number + extension, and a refusal leaves the
// output untouched.
#include "core/rename/extension.h"
#include "core/rename/naming.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tarsiko;

namespace {

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "naming property broken: %s\n", what);
    abort();
}

// Splits the input at zero bytes into up to three parts.
QByteArray part(const uint8_t *&data, size_t &size)
{
    const void *zero = memchr(data, 0, size);
    const size_t n = zero ? size_t(static_cast<const uint8_t *>(zero) - data) : size;
    QByteArray out(reinterpret_cast<const char *>(data), qsizetype(n));
    const size_t used = zero ? n + 1 : n;
    data += used;
    size -= used;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 4096)
        return 0;
    const uint8_t mode = data[0];
    std::int64_t number = 0;
    std::memcpy(&number, data + 1, 2); // a list position
    number &= 0xffff;
    data += 3;
    size -= 3;
    QByteArray templ = part(data, size);
    QByteArray ext = part(data, size);
    const QByteArray entry = part(data, size);
    // Steer a share of inputs to the special templates and to "*".
    if (mode & 1)
        templ = (mode & 2) ? "upper%0" : "lower%0";
    if (mode & 4)
        ext = "*";

    const QString templateText = QString::fromUtf8(templ);
    const QString extensionText = QString::fromUtf8(ext);
    // The entry's own extension, worked out here on its own: from the last
    // dot to the end.
    QByteArray own;
    for (qsizetype k = entry.size() - 1; k >= 0; --k) {
        if (entry[k] == '.') {
            own = entry.mid(k);
            break;
        }
    }
    if (extensionOf(entry) != own)
        fail("extensionOf is not the part from the last dot");

    const NameRule rule(templateText, extensionText);
    QByteArray out = "keep";
    const bool ok = rule.appendName(out, entry, number);
    const auto single = newName({entry, templateText, extensionText, number});
    if (ok != single.has_value())
        fail("NameRule and newName disagree");
    if (!ok) {
        if (out != "keep")
            fail("a refused name changed the output");
        return 0;
    }
    const QByteArray name = out.mid(4);
    if (name != *single)
        fail("NameRule and newName give different names");
    if (!isPlainName(name))
        fail("a new name is not a plain file name");
    if (name.size() > 3 * (entry.size() + templ.size() + ext.size()) + 32)
        fail("a new name grew beyond reason");

    if (rule.kind() == NameRule::Kind::Numbered) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        const QByteArray expected =
            templateText.toUtf8() + QByteArray(digits, end - digits) +
            (extensionText == QLatin1String("*") ? own : '.' + extensionText.toUtf8());
        if (name != expected)
            fail("a numbered name is not template + number + extension");
    } else {
        // Case names: valid UTF-8 comes out valid, anything else unchanged.
        const QString text = QString::fromUtf8(entry);
        if (text.toUtf8() != entry) {
            if (name != entry)
                fail("a name that is not UTF-8 was changed");
        } else if (QString::fromUtf8(name).toUtf8() != name) {
            fail("case mapping gave bytes that are not UTF-8");
        }
    }
    return 0;
}
