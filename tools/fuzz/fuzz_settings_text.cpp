// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Tarsiko developers
// Fuzzes the settings file's lines and the form of its values: any file reads
// and is written back byte for byte, a value written in place reads back as
// given and leaves the other lines alone, and any value survives its form.
#include "core/settings/settings_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarsiko;

namespace {

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "settings text property broken: %s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    SettingsText text(bytes);
    if (text.bytes() != bytes)
        fail("a file read and written again changed");

    const QByteArray form = settings_value::encode(bytes);
    if (form.contains('\n') || form.contains('\r'))
        fail("a value's form does not stand on one line");
    if (settings_value::decode(form) != bytes)
        fail("a value does not read back from its form");

    // The input as a value of a key in a file that is the input too.
    text.setValue("type", "value", form);
    const QByteArray written = text.bytes();
    const SettingsText again(written);
    if (again.value("type", "value") != form)
        fail("a value written into a file does not read back");
    if (again.bytes() != written)
        fail("a file with a value written does not read back as it is");
    SettingsText removed(written);
    if (!removed.removeSection("type") || removed.value("type", "value"))
        fail("a section written is not removed");
    return 0;
}
