// larkbox as the single-instance test starts it: the start of app/main.cpp, with
// constants that reach nothing (offline_constants.h) instead of the build's hosts.
#include <QApplication>

#include "app/single_instance.h"
#include "tests/app/offline_constants.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  return larkbox::app::runProgramOnce(larkbox::offlineConstants());
}
