/*
 * Runs the CG album over ThumbnailPages: a thumbnail is unlocked when the album list holds its
 * flag, and opening it cycles through its pictures. Each picture is drawn from its GRP picture
 * names onto a black full-screen surface and shown as a sprite until a press either goes on or
 * leaves.
 */
#include "script/screens/CgAlbum.h"

#include "act/Wait.h"
#include "dxdraw/BlendParams.h"
#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "misc/InputState.h"
#include "platform/Platform.h"
#include "script/core/GameSession.h"
#include "script/core/NameList.h"
#include "script/core/PictureNames.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SoundCues.h"
#include "script/story/GameScreen.h"

namespace velmor {

namespace {

// The config.xml element that both the layout and ThumbnailPages read.
constexpr std::u16string_view kElement = u"cgalbum";
constexpr uint32_t kOpaque = 255;

// Draws `name` of `pictures` onto `surface` with its own transparency; a missing picture
// is told in a box and left out.
void DrawPicture(IArchive* pictures, DxDraw::DxSurface32& surface, std::u16string_view name) {
    ComPtr<DxDraw::DxSurface32> picture = DxDraw::LoadPicture(pictures, name, 1);
    // Without a platform, a missing picture is left out with no box.
    if (!picture) {
        if (HasPlatform()) {
            GetPlatform().MessageBox(Format(u"CG-MODE:画像ファイル %s がありません。", name),
                                     u"エラー", mb::kOk);
        }
        return;
    }
    DxDraw::BlendParams params;
    params.flags = DxDraw::blend::kSourceAlpha;
    surface.Blt(0, 0, picture.Get(), nullptr, nullptr, &params);
}

} // namespace

CgAlbumLayout ReadCgAlbumLayout(std::string_view xml) {
    return ReadThumbnailLayout(xml, kElement);
}

int32_t CgAlbum::ThumbnailRow(const CgAlbumLayout& layout, size_t page, size_t entry,
                              const NameList& album) {
    const std::u16string& flag = layout.pages[page][entry].flag;
    // An empty flag, or one the album list lacks, gives layout.Total(), the locked row after the
    // last thumbnail.
    if (flag.empty() || !album.Contains(flag)) {
        return layout.Total();
    }
    return layout.FirstIndex(page) + int32_t(entry);
}

CgAlbum::CgAlbum(GameSession& session) : ThumbnailPages(session, kElement, u"title/cg_") {}

void CgAlbum::Enter() {
    Session().sounds.PlayScreenMusic(Session().config.cgModeMusic);
}

void CgAlbum::BuildingPage(size_t page) {
    TraceEvent("album", std::to_string(page + 1));
}

int32_t CgAlbum::RowOf(size_t page, size_t entry) const {
    return ThumbnailRow(Layout(), page, entry, Session().records.album);
}

void CgAlbum::Open(const CgAlbumLayout::Entry& entry) {
    ShowCgPictures(Session(), entry.text);
}

void ShowCgAlbum(GameSession& session) {
    CgAlbum album(session);
    album.Run();
}

std::vector<std::u16string> SplitCgNames(std::u16string_view text) {
    std::vector<std::u16string> names;
    // Example: "a,,b" gives "a", "" and "b"; an empty text gives one empty name, so the list
    // always holds at least one.
    for (;;) {
        const size_t comma = text.find(u',');
        names.emplace_back(text.substr(0, comma));
        if (comma == std::u16string_view::npos) {
            return names;
        }
        text.remove_prefix(comma + 1);
    }
}

void ShowCgPictures(GameSession& session, std::u16string_view text) {
    const std::vector<std::u16string> names = SplitCgNames(text);
    // Goes on to the next name, back to the first after the last, until a picture is left by a
    // right click or Escape; names is never empty.
    for (size_t i = 0; ComposeCgPicture(session, names[i]); i = (i + 1) % names.size()) {
    }
}

bool ComposeCgPicture(GameSession& session, std::u16string_view name) {
    TraceEvent("cg", Utf16ToUtf8(name));
    ComPtr<DxDraw::DxSurface32> surface = DxDraw::CreateSurface(32);
    surface->Create(GameScreen::kWidth, GameScreen::kHeight);
    // An opaque black ground shows under the transparent parts of the pictures.
    surface->Fill(nullptr, GameScreen::kBlack, kOpaque);
    for (const std::u16string& picture : GrpPictureNames(name)) {
        DrawPicture(session.hooks.scriptArchive, *surface, picture);
    }
    ScopedView<DxDraw::DxSprite> sprite(
        session.hooks.root->AddChild(std::make_unique<DxDraw::DxSprite>(surface)));
    // The picture stays on screen for a frame before presses are read.
    WaitFrames(1, 0);
    const InputState& input = GetInputState();
    bool left = false;
    for (;;) {
        // Enter and the cursor keys go on as the left click does; Escape leaves as the right
        // click does.
        if (input.pressed & (kLeftButtonBit | kConfirmBit | kDownBit | kRightBit)) {
            left = true;
            break;
        }
        if (input.pressed & (kRightButtonBit | kCancelBit)) {
            break;
        }
        WaitFrames(1, 0);
    }
    // Both buttons, Enter and Escape must be up first, so the press does not reach the next
    // picture.
    WaitForRelease(kLeftButtonBit | kRightButtonBit | kConfirmBit | kCancelBit);
    return left;
}

} // namespace velmor
