#pragma once
// The fixture of the tests that drive the DLL through its exports.

#include "test_files.h"
#include "zerka_dll.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zerka::e2e {

class DllTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll.Loaded()) << "ZerkaExtension.dll or its exports not found"; }

    ZerkaDll& dll = ZerkaDll::Instance();
};

// A client of its own and a new folder of the process, removed with all in
// it afterwards.
class ClientWithFolder : public DllTest {
protected:
    explicit ClientWithFolder(std::wstring folderStem) : folderStem_(std::move(folderStem)) {}

    void SetUp() override {
        DllTest::SetUp();
        client = dll.OpenClient();
        folder = MakeProcessFolder(folderStem_);
    }
    void TearDown() override { RemoveTree(folder); }

    int client = 0;
    std::wstring folder;  // with a trailing backslash

private:
    std::wstring folderStem_;
};

}  // namespace zerka::e2e
