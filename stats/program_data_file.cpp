/*
 * Keeps small record files in the program's folder below the data folder. Reading and writing both
 * enter it through programFolder and differ in whether missing folders are made. The two record
 * functions work on text alone, so a caller passes the text read to readDataFileRecords, and the
 * result of dataFileText to the writer.
 */
#include "stats/program_data_file.h"

#include "presets/file_ops.h"
#include "presets/folder_state.h"

namespace larkbox {
namespace {

constexpr char kProgramFolder[] = "larkbox";

FolderHandle programFolder(const Text& dataFolder, MissingFolder missing) {
  if (dataFolder.empty()) return {};
  // A reader passes Fail, so looking for a file does not create the data folder.
  if (missing == MissingFolder::Create && !isFolder(dataFolder) && !createFolderPath(dataFolder))
    return {};
  return FolderHandle::open(dataFolder).openChild(kProgramFolder, missing);
}

std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Without a further tab, npos serves as the length and takes the rest of the line. Empty
    // fields are kept: two tabs in a row give an empty field between them.
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::optional<std::string> readProgramDataFile(const Text& dataFolder, const Text& name,
                                               std::uint64_t mostBytes) {
  const FolderHandle folder = programFolder(dataFolder, MissingFolder::Fail);
  if (!folder.isOpen()) return std::nullopt;
  std::optional<SavedFile> file = readSavedFile(folder, name, mostBytes);
  if (!file) return std::nullopt;
  return std::move(file->bytes);
}

bool writeProgramDataFile(const Text& dataFolder, const Text& name, std::string_view bytes) {
  const FolderHandle folder = programFolder(dataFolder, MissingFolder::Create);
  // The steps below stop at the first failure, so a failed write does not reach the commit that
  // replaces the file.
  NewFile file(folder);
  // The commit flushes the bytes before the rename; the folder's flush makes the rename
  // itself durable.
  return file.isOpen() && file.write(bytes.data(), bytes.size()) && file.commit(name) &&
         folder.flush();
}

std::vector<DataFileRecord> readDataFileRecords(std::string_view text, std::string_view firstLine,
                                                std::size_t fields) {
  std::vector<DataFileRecord> records;
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return records;
  std::string_view head = text.substr(0, end);
  if (head.ends_with('\r')) head.remove_suffix(1);
  if (head != firstLine) return records;
  // A tail without a line break ends the loop before it is cut into fields, which drops a torn
  // last line.
  for (std::size_t start = end + 1; (end = text.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    DataFileRecord record = fieldsOf(line);
    if (record.size() == fields) records.push_back(std::move(record));
  }
  return records;
}

std::string dataFileText(std::string_view firstLine, const std::vector<DataFileRecord>& records) {
  std::string text(firstLine);
  text += '\n';
  for (const DataFileRecord& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0) text += '\t';
      // Fields are not escaped: a tab inside one would read back as an extra field, and the record
      // would be dropped.
      text += record[i];
    }
    text += '\n';
  }
  return text;
}

}  // namespace larkbox
