// zv_rescomp: compiles a resource description into the C++ source of a
// module's resource table.
//
//   zv_rescomp --output <file.cpp> [--description <file>] [--depfile <file.d>]
//              [--version a.b.c.d] [--file-name <module file name>]
//              [--file-type dll|app] [--version-text NAME=TEXT]...
//
// --version is the file version unless the description sets one; each
// --version-text is a version text (CompanyName, FileDescription, ...) the
// description may give otherwise. Without a description the table holds
// only the version resource.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "description.h"
#include "text_util.h"
#include "host_guard.h"

namespace {

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>* data) {
  std::string bytes, reason;
  if (!zvtools::ReadHostFile(path.string(), &bytes, &reason)) return false;
  data->assign(bytes.begin(), bytes.end());
  return true;
}

// Writes `text` unless the file already holds it, so dependants are not
// rebuilt for nothing.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == text) return true;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

std::string DepPath(const std::filesystem::path& p) {
  std::string s;
  for (char c : std::filesystem::absolute(p).lexically_normal().string()) {
    if (c == ' ' || c == '#' || c == '\\') s += '\\';
    if (c == '$') s += '$';
    s += c;
  }
  return s;
}

int Usage() {
  std::cerr << "usage: zv_rescomp --output <file.cpp> [--description <file>] [--depfile <file.d>] "
               "[--version a.b.c.d] [--file-name <name>] [--file-type dll|app] [--version-text NAME=TEXT]...\n";
  return 2;
}

std::u16string Wide(std::string_view s) {
  std::u16string out;
  for (size_t pos = 0; pos < s.size();) zv::rescomp::AppendUtf16(&out, zv::rescomp::NextUtf8(s, &pos));
  return out;
}

int Main(int argc, char** argv) {
  std::string output, description, depfile, version = "0.0.0.0", fileName, fileType = "dll";
  std::vector<std::pair<std::u16string, std::u16string>> versionTexts;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--output") output = value;
    else if (arg == "--description") description = value;
    else if (arg == "--depfile") depfile = value;
    else if (arg == "--version") version = value;
    else if (arg == "--file-name") fileName = value;
    else if (arg == "--file-type") fileType = value;
    else if (arg == "--version-text") {
      // NAME=TEXT: a version text the description may give otherwise.
      const size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0) return Usage();
      versionTexts.emplace_back(Wide(value.substr(0, eq)), Wide(value.substr(eq + 1)));
    }
    else return Usage();
  }
  if (output.empty() || (fileType != "dll" && fileType != "app")) return Usage();

  zv::rescomp::Description d;
  if (!zv::rescomp::ParseVersion(version, d.version.file)) {
    std::cerr << "zv_rescomp: bad --version " << version << "\n";
    return 1;
  }
  d.version.fileType = fileType == "app" ? 1 : 2;  // VFT_APP, VFT_DLL
  std::vector<std::filesystem::path> files;
  if (!description.empty()) {
    std::vector<uint8_t> text;
    if (!ReadFile(description, &text)) {
      std::cerr << "zv_rescomp: cannot read " << description << "\n";
      return 1;
    }
    files.push_back(description);
    std::string error;
    std::filesystem::path folder = std::filesystem::absolute(description).parent_path();
    if (!zv::rescomp::ParseDescription(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                       description, folder, ReadFile, &d, &error, &files)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  zv::rescomp::AddVersionDefaults(&d.version, fileName, versionTexts);
  std::vector<uint8_t> table;
  std::string error;
  if (!zv::rescomp::BuildTable(d, &table, &error)) {
    std::cerr << (description.empty() ? std::string("zv_rescomp") : description) << ": " << error << "\n";
    return 1;
  }
  if (!WriteIfChanged(output, zv::rescomp::TableSource(table))) {
    std::cerr << "zv_rescomp: cannot write " << output << "\n";
    return 1;
  }
  if (!depfile.empty()) {
    std::string deps = DepPath(output) + ":";
    for (const auto& f : files) {
      deps += ' ';
      deps += DepPath(f);
    }
    deps += "\n";
    if (!WriteIfChanged(depfile, deps)) {
      std::cerr << "zv_rescomp: cannot write " << depfile << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zvtools::GuardedMain("zv_rescomp", [&] { return Main(argc, argv); });
}
