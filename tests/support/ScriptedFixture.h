#pragma once
// A test whose dialogs are scripted: every message box, question and picker answers from
// `scripted`, and the messages shown can be read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ScriptedDialogs.h"

struct WithScriptedDialogs : ::testing::Test {
  platform::ScriptedDialogs scripted;
  void SetUp() override { platform::setDialogs(&scripted); }
  void TearDown() override { platform::setDialogs(nullptr); }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& c : scripted.callsOf("message")) texts.push_back(c.text);
    return texts;
  }
};
