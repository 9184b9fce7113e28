// What the pictures need to know from config.xml: where the title menu stands, and the
// album and scene replay layouts (thumbnail size and atlas steps, button cells, the
// thumbnails of every page).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velmor::mksample {

struct AlbumButton {
    int x = 0, y = 0, w = 0, h = 0, nx = 0, ny = 0, hx = 0, hy = 0;
};

struct AlbumEntry {
    int x = 0, y = 0;
    std::string flag;    // UTF-8
    std::string content; // UTF-8: the pictures shown, separated by ","
};

struct AlbumLayout {
    int width = 140, height = 105; // thumbnail size
    int hoverX = 0, rowStep = 0;   // thumbsize: the hover column's x and the row step
    AlbumButton exit, prev, next;
    std::vector<std::vector<AlbumEntry>> pages;
    int Count() const;
};

struct SampleConfig {
    int menuX = 520, menuY = 250;
    AlbumLayout album, scenes;
    std::string faceLetters = "STR"; // the backlog's face cells, by number
    // The picture each label of the scripts shows first (its first event picture when it
    // has one before the next label), so a scene's thumbnail shows where it plays.
    std::map<std::string, std::string> labelPictures;
};

// Fills labelPictures from a script's text (UTF-8).
void FindLabelPictures(const std::string& script, SampleConfig& config);

// Parses config.xml (Shift-JIS bytes) with the engine's XML reader. Missing attributes
// keep their defaults; fails only when the document does not parse.
bool ReadSampleConfig(const std::string& sjis, SampleConfig& config, std::string& error);

} // namespace velmor::mksample
