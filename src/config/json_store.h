#pragma once

#include "config/json.h"

#include <QString>

#include <stdexcept>

namespace velmora {

// A JSON file could not be read, parsed or written.
class JsonFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a UTF-8 JSON file once queued writes are done; throws JsonFileError
// when it is missing or malformed.
Json read_json_file(const QString& path);

// backup/<name>.bak in the data folder, or <path>.bak beside the file when
// the backup folder cannot be made.
QString data_backup_path_for(const QString& path);

// Copies a still-valid file over its backup; a broken file never replaces a good backup.
void backup_valid_json(const QString& path);

// Temp file, flush, fsync, atomic replace, after every write queued before;
// waits for it and throws JsonFileError (old file untouched) when it fails.
void write_json_atomic(const QString& path, const Json& value, bool make_backup = true,
                        int indent = 2);
// The same write, serialised here and done by the background writer; returns
// at once. A failure is reported by the writer (json_writer.h).
void write_json_queued(const QString& path, const Json& value, bool make_backup = true,
                        int indent = 2);

// The file, else its backup (written back over the file); throws when neither parses.
Json load_json_with_backup(const QString& path);

// An independent deep copy; discarded/invalid values give an empty map.
Json deepcopy_jsonable(const Json& value);

// The text written for a value: 2-space indent, non-ASCII kept as it is.
std::string json_text(const Json& value, int indent = 2);

}  // namespace velmora
