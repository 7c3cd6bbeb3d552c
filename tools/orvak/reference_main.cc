// orvak_reference: writes orvak's man page and its shell completions, made
// from the command definitions, into a directory. The build runs it.
//   orvak_reference DIR   writes DIR/orvak.1, DIR/orvak.bash, DIR/_orvak
//                         (zsh) and DIR/orvak.fish
#include <stdio.h>

#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "reference.h"
#include "session.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out.fail()) fprintf(stderr, "orvak_reference: cannot write %s\n", path.c_str());
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: orvak_reference DIRECTORY\n");
    return 2;
  }
  orvak::cli::Session session;
  CLI::App app;
  orvak::cli::DefineCommands(app, session);
  const std::string directory = std::string(argv[1]) + "/";
  const bool written = WriteFile(directory + "orvak.1", orvak::cli::ManPage(app)) &&
                       WriteFile(directory + "orvak.bash", orvak::cli::BashCompletion(app)) &&
                       WriteFile(directory + "_orvak", orvak::cli::ZshCompletion(app)) &&
                       WriteFile(directory + "orvak.fish", orvak::cli::FishCompletion(app));
  return written ? 0 : 1;
}
