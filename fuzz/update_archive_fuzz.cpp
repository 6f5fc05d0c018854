// Arbitrary bytes as a downloaded update archive: the extractor refuses or
// unpacks, and whatever it does stays inside its folder.
#include "fuzz_support.h"
#include "update/archive_extractor.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace velmora;
using namespace velmora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString work = fresh_folder(QStringLiteral("archive"));
    const QString zip = work + QStringLiteral("/update.zip");
    const QString dest = work + QStringLiteral("/unpacked");
    write_file(zip, bytes(data, size));
    // Small limits keep one input fast; the checks are the same at any size.
    ExtractLimits limits;
    limits.max_entries = 64;
    limits.max_total_bytes = 1 << 20;
    const QString err = extract_update_archive(zip, dest, limits);

    // Nothing is ever written beside the folder.
    const QStringList beside = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : beside)
        require(name == QStringLiteral("update.zip") || name == QStringLiteral("unpacked"), "nothing beside");
    if (!err.isEmpty()) {
        require(!QFileInfo::exists(dest), "a refused archive leaves no folder");
        return 0;
    }
    const QString root = QFileInfo(dest).canonicalFilePath() + QLatin1Char('/');
    qint64 total = 0;
    qint64 count = 0;
    QDirIterator it(dest, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        require(!f.isSymLink(), "no links");
        require(f.isFile() || f.isDir(), "plain files and folders");
        require(f.canonicalFilePath().startsWith(root), "inside the folder");
        if (f.isFile()) total += f.size();
        ++count;
    }
    require(total <= limits.max_total_bytes, "unpacked size within the limit");
    return 0;
}
