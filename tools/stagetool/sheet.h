// `stagetool sheet`: every stage's shot on one picture, ten by ten, each with its number.
#pragma once

#include <string>

namespace stagetool {

// Takes the shots (the stage tool's `shot`, `workers` at a time) into a scratch folder and
// lays them out; exit status 0 when every shot made it onto the written sheet.
int MakeSheet(const std::string& assetDir, const std::string& outPng, int workers);

// A grey copy of a PNG, each pixel its luminance (sRGB weights on the linear light, coded
// back to sRGB): how the pictures read to a player who cannot tell the hues apart. False
// when either file cannot be read or written.
bool WriteGreyCopy(const std::string& inPng, const std::string& outPng);

}  // namespace stagetool
