/*
 * Builds one page at a time as sprites under the session's draw root, registers its buttons with a
 * MenuButtons and runs the page-turning loop. Build() always starts from Clear(). It adds the
 * three page buttons first and the thumbnails after them, so a choice below kFirstThumbnail is a
 * page button and the rest map to entries by subtracting it. Act() interprets each choice, while
 * the derived screen supplies each entry's atlas row and what an unlocked entry does.
 */
#include "script/screens/ThumbnailPages.h"

#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "script/core/GameSession.h"
#include "script/core/SystemImage.h"

namespace velmor {

namespace {

constexpr int kFirstThumbnail = SceneReplayLayout::kButtonCount;

DxDraw::SpriteCell CellOf(const RECT& r) {
    return AtlasCell(r.left, r.top, r.right, r.bottom);
}

} // namespace

ThumbnailPages::ThumbnailPages(GameSession& session, std::u16string_view element,
                               std::u16string_view pictures)
    : m_session(session), m_element(element), m_pictures(pictures) {}

void ThumbnailPages::Clear() {
    m_buttons.Clear();
    m_sprites.clear();
    m_unlocked.clear();
    m_pPage.Reset();
    m_pThumbnails.Reset();
}

void ThumbnailPages::Build(size_t page) {
    Clear();
    BuildingPage(page);
    DxDraw::DxDrawGroup& root = *m_session.hooks.root;
    IArchive* pictures = m_session.hooks.scriptArchive;
    auto add = [&](ComPtr<DxDraw::DxSurface32> surface, const DxDraw::SpriteCell* cell) {
        DxDraw::DxSprite* sprite =
            root.AddChild(std::make_unique<DxDraw::DxSprite>(std::move(surface), cell));
        m_sprites.push_back(std::make_unique<ScopedView<DxDraw::DxSprite>>(sprite));
        return sprite;
    };
    // Page pictures are numbered from 1: page 0 loads the prefix followed by "p1".
    m_pPage = DxDraw::LoadPicture(pictures, Format(u"%sp%d", m_pictures, int(page) + 1), 0);
    m_pThumbnails = DxDraw::LoadPicture(pictures, m_pictures + u"thumb1", 0);
    add(m_pPage, nullptr); // the background, the whole page picture

    const std::vector<SceneReplayLayout::Entry>& entries = m_layout.pages[page];
    const int32_t locked = m_layout.Total();
    std::vector<MenuButtons::Button> thumbnails;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t row = RowOf(page, i);
        MenuButtons::Button b;
        b.normal = CellOf(m_layout.ThumbnailCell(row, false));
        b.lit = CellOf(m_layout.ThumbnailCell(row, true));
        // A locked entry shows atlas row Total() and is lit neither by mouse nor keys; m_unlocked
        // keeps the same fact for Act().
        b.lights = row != locked;
        const POINT pos = entries[i].pos;
        b.hit = RECT{pos.x, pos.y, pos.x + m_layout.width, pos.y + m_layout.height};
        b.sprite = add(m_pThumbnails, &b.normal);
        b.sprite->SetPosition(int(pos.x), int(pos.y));
        thumbnails.push_back(b);
        m_unlocked.push_back(row != locked);
    }
    for (int i = 0; i < SceneReplayLayout::kButtonCount; ++i) {
        const SceneReplayLayout::PageButton& pb = m_layout.buttons[size_t(i)];
        MenuButtons::Button b;
        b.normal = CellOf(pb.normal);
        b.lit = CellOf(pb.lit);
        b.hit = pb.place;
        b.sprite = add(m_pPage, &b.normal);
        b.sprite->SetPosition(int(pb.place.left), int(pb.place.top));
        // A page button with nowhere to go is hidden; its place still takes the click,
        // which then does nothing.
        const bool hidden = (i == SceneReplayLayout::kPrevious && page == 0) ||
                            (i == SceneReplayLayout::kNext && page + 1 == m_layout.pages.size());
        if (hidden) {
            b.sprite->Hide();
        }
        // Added before the thumbnails, so button i is SceneReplayLayout::Button i.
        m_buttons.Add(b);
    }
    for (const MenuButtons::Button& b : thumbnails) {
        m_buttons.Add(b);
    }
    // The keys start from the first thumbnail rather than from the exit button.
    m_buttons.SetFirstLit(kFirstThumbnail);
}

void ThumbnailPages::ShowPage(bool shown) {
    for (auto& sprite : m_sprites) {
        shown ? (*sprite)->Show() : (*sprite)->Hide();
    }
}

bool ThumbnailPages::Act(int hit, size_t& page) {
    switch (hit) {
    case MenuButtons::kBack:
    case SceneReplayLayout::kExit:
        return false;
    case SceneReplayLayout::kPrevious:
        // At the first or last page nothing is rebuilt; this is the hidden button whose place
        // still takes the click.
        if (page > 0) {
            Build(--page);
            m_buttons.Light(hit); // the keys go on turning from where they were
        }
        return true;
    case SceneReplayLayout::kNext:
        if (page + 1 < m_layout.pages.size()) {
            Build(++page);
            m_buttons.Light(hit);
        }
        return true;
    default:
        break;
    }
    // hit is at least kFirstThumbnail here, since the page buttons and kBack returned above.
    const size_t entry = size_t(hit - kFirstThumbnail);
    if (!m_unlocked[entry]) {
        return true;
    }
    // Open() may throw, as the scene replay does for a load after clearing the page itself; then
    // nothing below runs.
    ShowPage(false);
    Open(m_layout.pages[page][entry]);
    ShowPage(true);
    // Rebuilding calls BuildingPage() again and reloads the pictures, so the page is shown afresh
    // after whatever Open() did.
    Build(page);
    return true;
}

void ThumbnailPages::Run() {
    // Without a draw root there is no screen, and the layout is never read.
    if (!m_session.hooks.root) {
        return;
    }
    m_layout = LoadThumbnailLayout(m_session.hooks.scriptArchive, m_element);
    Enter();
    size_t page = 0;
    Build(page);
    while (Act(m_buttons.Choose(true), page)) {
    }
    Clear();
}

} // namespace velmor
