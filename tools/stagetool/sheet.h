// `stagetool sheet`: every stage's shot on one picture, ten by ten, each with its number.
#pragma once

#include <string>

namespace stagetool {

// Takes the shots (the stage tool's `shot`, `workers` at a time) into a scratch folder and
// lays them out; exit status 0 when every shot made it onto the written sheet.
int MakeSheet(const std::string& assetDir, const std::string& outPng, int workers);

}  // namespace stagetool
