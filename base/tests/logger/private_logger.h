// Base of the fixtures whose tests read what the library logs: each test runs in private user folders
// and starts with the info logger opened anew there, under the default settings. The library opened
// it as it loaded, in the folders the program started with; its lines would go there otherwise.
#pragma once

#include "VLBase.h"

#include <gtest/gtest.h>
#include <private_user_folders.h>

class PrivateLoggerTest : public PrivateFoldersTest {
protected:
    void SetUp() override {
        VLBase_DisableInfo();
        ASSERT_EQ(VLBase_EnableInfo(), VL_OK);
    }
};
