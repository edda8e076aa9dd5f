#pragma once
// The fixture of the tests that drive the DLL through its exports.

#include "zerka_dll.h"

#include <gtest/gtest.h>

namespace zerka::e2e {

class DllTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll.Loaded()) << "ZerkaExtension.dll or its exports not found"; }

    ZerkaDll& dll = ZerkaDll::Instance();
};

}  // namespace zerka::e2e
