#include "temp_folder.h"

#include <QCryptographicHash>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/tarsiko-test-XXXXXX")) {}

QByteArray TempFolder::path() const
{
    return QFile::encodeName(dir_.path());
}

bool TempFolder::create(const QByteArray &name, const QByteArray &content)
{
    const QByteArray p = pathOf(name);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

bool TempFolder::createFolder(const QByteArray &name)
{
    return ::mkdir(pathOf(name).constData(), 0755) == 0;
}

bool TempFolder::createLink(const QByteArray &name, const QByteArray &target)
{
    return ::symlink(target.constData(), pathOf(name).constData()) == 0;
}

bool TempFolder::remove(const QByteArray &name)
{
    return ::unlink(pathOf(name).constData()) == 0;
}

QByteArrayList TempFolder::names() const
{
    QByteArrayList out;
    if (DIR *d = ::opendir(path().constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..")
                out << n;
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray TempFolder::content(const QByteArray &name) const
{
    QFile f(QFile::decodeName(pathOf(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArrayList TempFolder::inventory() const
{
    QByteArrayList out;
    for (const QByteArray &n : names()) {
        struct stat st;
        if (::lstat(pathOf(n).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        out << QCryptographicHash::hash(content(n), QCryptographicHash::Sha1).toHex();
    }
    std::sort(out.begin(), out.end());
    return out;
}
