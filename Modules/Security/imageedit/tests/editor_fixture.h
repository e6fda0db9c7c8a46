// The set-up the editor's tests share: the resource library installed in the
// system folder (where the library search finds it) and the editor library
// loaded from the driver folder, whose module is the fallback resource module.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "imageedit/res_lib.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace imageedit_test {

class EditorTest : public testing::Test {
 protected:
  void SetUp() override {
    namespace stdfs = std::filesystem;
    const stdfs::path system = zv::fs::ToHostPath(zv::fs::SystemDirectory());
    stdfs::create_directories(system);
    resources_ = system / "VQIEDITRES.DLL";
    stdfs::copy_file(ZV_VQIEDITRES_PATH, resources_, stdfs::copy_options::overwrite_existing);
    const std::u16string folder = zv::spooler::DriverDirectory();
    stdfs::create_directories(zv::fs::ToHostPath(folder));
    stdfs::copy_file(ZV_VQIEDIT_PATH, zv::fs::ToHostPath(folder) / "VQIEDIT.dll",
                     stdfs::copy_options::overwrite_existing);
    editor_ = LoadLibraryW((folder + u"\\VQIEDIT.dll").c_str());
    ASSERT_NE(editor_, nullptr) << zv::loader::LastLoadError();
    CCPEResLib::SetOwnModule(editor_);
  }

  void TearDown() override {
    CCPEResLib::SetOwnModule(nullptr);
    if (editor_) FreeLibrary(editor_);
  }

  // Takes the resource library out of the library search.
  void HideResourceLibrary() { std::filesystem::remove(resources_); }

  std::filesystem::path resources_;
  HMODULE editor_ = nullptr;
};

}  // namespace imageedit_test
