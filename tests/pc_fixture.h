// pc_fixture.h -- a test fixture that puts the stand-in PC back to power-on
#pragma once

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pc.h"

class PcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pc_reset();
    }
};
