/*
 * Runs the CG album. Run loads the layout, starts the album music and builds page 0, then passes
 * each hit from MenuButtons::Choose to Act until Act returns false. Build starts from nothing
 * through Clear, then adds the page background, one sprite per page button and one per thumbnail.
 * The page buttons are added before the thumbnails, so every hit index past them is a thumbnail
 * entry. Opening an unlocked thumbnail hides the page, runs ShowCgPictures, which composes each
 * named picture full-screen in turn, and then rebuilds the page.
 */
#include "script/CgAlbum.h"

#include "act/Wait.h"
#include "dxdraw/BlendParams.h"
#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "misc/InputState.h"
#include "platform/Platform.h"
#include "script/GameHooks.h"
#include "script/GameRecords.h"
#include "script/GameScreen.h"
#include "script/NameList.h"
#include "script/PictureNames.h"
#include "script/ScriptTrace.h"
#include "script/SoundCues.h"
#include "script/SystemConfig.h"
#include "script/SystemImage.h"

namespace velmor {

namespace {

constexpr std::u16string_view kElement = u"cgalbum";
// Thumbnails are added to m_buttons after the page buttons, so hit kFirstThumbnail is entry 0,
// kFirstThumbnail + 1 is entry 1, and so on.
constexpr int kFirstThumbnail = CgAlbumLayout::kButtonCount;
// Full alpha, so the black fill covers the whole screen under the composed layers.
constexpr uint32_t kOpaque = 255;

DxDraw::SpriteCell CellOf(const RECT& r) {
    return AtlasCell(r.left, r.top, r.right, r.bottom);
}

void PlayAlbumMusic() {
    const std::u16string& music = GetSystemConfig().cgModeMusic;
    // With no album music set in the system config, whatever already plays keeps playing.
    if (!music.empty()) {
        PlayMusicOrVoice(kMusicChannel, music, false);
    }
}

// Draws `name` of the script archive onto `surface` with its own transparency; a missing
// picture is told in a box and left out.
void DrawPicture(DxDraw::DxSurface32& surface, std::u16string_view name) {
    ComPtr<DxDraw::DxSurface32> picture = DxDraw::LoadPicture(Hooks().scriptArchive, name, 1);
    // The message box appears only when a platform exists; in either case the picture is skipped
    // and the surface keeps the layers drawn so far.
    if (!picture) {
        if (HasPlatform()) {
            GetPlatform().MessageBox(Format(u"CG-MODE:画像ファイル %s がありません。", name),
                                     u"エラー", mb::kOk);
        }
        return;
    }
    DxDraw::BlendParams params;
    // Blending by source alpha lets later layers sit over earlier ones instead of replacing them.
    params.flags = DxDraw::blend::kSourceAlpha;
    surface.Blt(0, 0, picture.Get(), nullptr, nullptr, &params);
}

} // namespace

// Parses the same thumbnail layout form as the scene replay, taken from the `cgalbum` element.
CgAlbumLayout ReadCgAlbumLayout(std::string_view xml) {
    return ReadThumbnailLayout(xml, kElement);
}

int32_t CgAlbum::ThumbnailRow(const CgAlbumLayout& layout, size_t page, size_t entry,
                              const NameList& album) {
    const std::u16string& flag = layout.pages[page][entry].flag;
    // An empty flag never unlocks. For example, if FirstIndex(1) is 12, entry 3 of page 1 is row
    // 15 once unlocked; while locked it is Total(), the shared locked row.
    if (flag.empty() || !album.Contains(flag)) {
        return layout.Total();
    }
    return layout.FirstIndex(page) + int32_t(entry);
}

// Build calls this first, so each rebuild drops every old button, sprite view and sheet before
// making new ones.
void CgAlbum::Clear() {
    m_buttons.Clear();
    m_sprites.clear();
    m_unlocked.clear();
    m_pPage.Reset();
    m_pThumbnails.Reset();
}

void CgAlbum::Build(size_t page) {
    Clear();
    DxDraw::DxDrawGroup& root = *Hooks().root;
    // Each sprite goes into the root and its view is kept in m_sprites, so ShowPage and Clear can
    // reach it.
    auto add = [&](ComPtr<DxDraw::DxSurface32> surface, const DxDraw::SpriteCell* cell) {
        DxDraw::DxSprite* sprite =
            root.AddChild(std::make_unique<DxDraw::DxSprite>(std::move(surface), cell));
        m_sprites.push_back(std::make_unique<ScopedView<DxDraw::DxSprite>>(sprite));
        return sprite;
    };
    // Picture names count from 1: page 0 loads title/cg_p1.
    m_pPage = DxDraw::LoadPicture(Hooks().scriptArchive, Format(u"title/cg_p%d", int(page) + 1), 0);
    // All pages share one thumbnail sheet; ThumbnailCell chooses the cell by row.
    m_pThumbnails = DxDraw::LoadPicture(Hooks().scriptArchive, u"title/cg_thumb1", 0);
    add(m_pPage, nullptr); // the background, the whole page picture

    const std::vector<CgAlbumLayout::Entry>& entries = m_layout.pages[page];
    const int32_t locked = m_layout.Total();
    std::vector<MenuButtons::Button> thumbnails;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t row = ThumbnailRow(m_layout, page, i, GetGameRecords().album);
        MenuButtons::Button b;
        b.normal = CellOf(m_layout.ThumbnailCell(row, false));
        b.lit = CellOf(m_layout.ThumbnailCell(row, true));
        // Locked thumbnails never light on hover.
        b.lights = row != locked;
        const POINT pos = entries[i].pos;
        // Each hit area is the layout's fixed width by height, measured from the entry's position.
        b.hit = RECT{pos.x, pos.y, pos.x + m_layout.width, pos.y + m_layout.height};
        b.sprite = add(m_pThumbnails, &b.normal);
        b.sprite->SetPosition(int(pos.x), int(pos.y));
        thumbnails.push_back(b);
        // m_unlocked follows the entry order, so Act can index it by entry.
        m_unlocked.push_back(row != locked);
    }
    for (int i = 0; i < CgAlbumLayout::kButtonCount; ++i) {
        const CgAlbumLayout::PageButton& pb = m_layout.buttons[size_t(i)];
        MenuButtons::Button b;
        // Page buttons are cut from the page picture itself, not from the thumbnail sheet.
        b.normal = CellOf(pb.normal);
        b.lit = CellOf(pb.lit);
        b.hit = pb.place;
        b.sprite = add(m_pPage, &b.normal);
        b.sprite->SetPosition(int(pb.place.left), int(pb.place.top));
        // A page button with nowhere to go is hidden; its place still takes the click,
        // which then does nothing.
        const bool hidden = (i == CgAlbumLayout::kPrevious && page == 0) ||
                            (i == CgAlbumLayout::kNext && page + 1 == m_layout.pages.size());
        if (hidden) {
            b.sprite->Hide();
        }
        // Adding the page buttons before the thumbnails fixes the hit indices that Act and
        // kFirstThumbnail depend on.
        m_buttons.Add(b);
    }
    for (const MenuButtons::Button& b : thumbnails) {
        m_buttons.Add(b);
    }
    TraceEvent("album", std::to_string(page + 1));
}

void CgAlbum::ShowPage(bool shown) {
    for (auto& sprite : m_sprites) {
        shown ? (*sprite)->Show() : (*sprite)->Hide();
    }
}

// On the first or last page, previous or next keeps the page as it is and does not rebuild it.
bool CgAlbum::Act(int hit, size_t& page) {
    switch (hit) {
    case MenuButtons::kBack:
    case CgAlbumLayout::kExit:
        return false;
    case CgAlbumLayout::kPrevious:
        if (page > 0) {
            Build(--page);
        }
        return true;
    case CgAlbumLayout::kNext:
        if (page + 1 < m_layout.pages.size()) {
            Build(++page);
        }
        return true;
    default:
        break;
    }
    // Every hit outside the cases above is taken as a thumbnail: hit minus the number of page
    // buttons.
    const size_t entry = size_t(hit - kFirstThumbnail);
    if (!m_unlocked[entry]) {
        return true;
    }
    // The page is hidden while the viewer runs and is rebuilt from scratch afterwards.
    ShowPage(false);
    ShowCgPictures(m_layout.pages[page][entry].text);
    ShowPage(true);
    Build(page);
    return true;
}

void CgAlbum::Run() {
    // Without a root nothing can be shown, so the album returns at once.
    if (!Hooks().root) {
        return;
    }
    m_layout = LoadThumbnailLayout(Hooks().scriptArchive, kElement);
    PlayAlbumMusic();
    size_t page = 0;
    Build(page);
    while (Act(m_buttons.Choose(true), page)) {
    }
    // Removes the album's buttons and sprites before control goes back to the caller.
    Clear();
}

void ShowCgAlbum() {
    CgAlbum album;
    album.Run();
}

std::vector<std::u16string> SplitCgNames(std::u16string_view text) {
    std::vector<std::u16string> names;
    for (;;) {
        const size_t comma = text.find(u',');
        // Every piece is kept, empty ones included: "a,,b" gives "a", "", "b"; "" gives one empty
        // name; "a," gives "a", "".
        names.emplace_back(text.substr(0, comma));
        if (comma == std::u16string_view::npos) {
            return names;
        }
        text.remove_prefix(comma + 1);
    }
}

void ShowCgPictures(std::u16string_view text) {
    const std::vector<std::u16string> names = SplitCgNames(text);
    // SplitCgNames always returns at least one name, so the modulo is never by zero. A left click
    // moves to the next name, wrapping after the last, and a right click ends the loop.
    for (size_t i = 0; ComposeCgPicture(names[i]); i = (i + 1) % names.size()) {
    }
}

bool ComposeCgPicture(std::u16string_view name) {
    TraceEvent("cg", Utf16ToUtf8(name));
    // Each picture starts from a fresh opaque black screen, so layers that are missing leave black
    // behind.
    ComPtr<DxDraw::DxSurface32> surface = DxDraw::CreateSurface(32);
    surface->Create(GameScreen::kWidth, GameScreen::kHeight);
    surface->Fill(nullptr, GameScreen::kBlack, kOpaque);
    for (const std::u16string& picture : GrpPictureNames(name)) {
        DrawPicture(*surface, picture);
    }
    // The sprite's view lasts only until this function returns.
    ScopedView<DxDraw::DxSprite> sprite(
        Hooks().root->AddChild(std::make_unique<DxDraw::DxSprite>(surface)));
    // One frame passes so the picture is on screen before input is first read.
    WaitFrames(1, 0);
    const InputState& input = GetInputState();
    bool left = false;
    for (;;) {
        if (input.pressed & kLeftButtonBit) {
            left = true;
            break;
        }
        if (input.pressed & kRightButtonBit) {
            break;
        }
        WaitFrames(1, 0);
    }
    // Returns only when both buttons are up, so the deciding click cannot also act on whatever
    // comes next.
    WaitForRelease(kLeftButtonBit | kRightButtonBit);
    return left;
}

} // namespace velmor
