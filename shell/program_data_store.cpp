#include "shell/program_data_store.h"

#include "stats/program_data_file.h"

namespace larkbox {

WindowFileStore programDataStore(const Text& dataFolder) {
  WindowFileStore store;
  store.read = [dataFolder](const std::string& name, std::uint64_t mostBytes) {
    return readProgramDataFile(dataFolder, Text(name), mostBytes);
  };
  store.write = [dataFolder](const std::string& name, std::string_view bytes) {
    return writeProgramDataFile(dataFolder, Text(name), bytes);
  };
  return store;
}

}  // namespace larkbox
