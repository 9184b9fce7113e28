// The pages of thumbnails that the CG album and the scene replay share: a page picture
// with the exit, previous and next buttons, the thumbnails laid out as an element of
// "config.xml" says (locked ones in the atlas's last row, lit under the mouse only when
// unlocked), and the loop that turns the pages until the player leaves. A screen says
// where its pictures and layout are, which thumbnails are unlocked, and what an unlocked
// one does when it is clicked.
#pragma once

#include "dxdraw/DxSprite.h"
#include "lib/ComPtr.h"
#include "script/core/ScopedView.h"
#include "script/screens/MenuButtons.h"
#include "script/screens/SceneReplayLayout.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class GameSession;

class ThumbnailPages {
public:
    ThumbnailPages(const ThumbnailPages&) = delete;
    ThumbnailPages& operator=(const ThumbnailPages&) = delete;

    // Shows the pages, from the first, until the player leaves.
    void Run();

protected:
    // The pages of the session's game. `element` names the layout's element of "config.xml";
    // the page pictures are `pictures` followed by "p1", "p2"…, the thumbnails' atlas
    // `pictures` and "thumb1".
    ThumbnailPages(GameSession& session, std::u16string_view element, std::u16string_view pictures);
    virtual ~ThumbnailPages() = default;

    const SceneReplayLayout& Layout() const { return m_layout; }
    GameSession& Session() const { return m_session; }
    // Removes the page from the screen.
    void Clear();

private:
    // Called once the layout is read, before the first page is built.
    virtual void Enter() {}
    // Called as `page` is built, before its pictures are loaded.
    virtual void BuildingPage(size_t page) = 0;
    // The atlas row of entry `entry` of `page`: its global index when it is unlocked,
    // Layout().Total() when it is locked.
    virtual int32_t RowOf(size_t page, size_t entry) const = 0;
    // Acts on an unlocked thumbnail while the page is hidden; the page is built again
    // when it returns.
    virtual void Open(const SceneReplayLayout::Entry& entry) = 0;

    void Build(size_t page);
    void ShowPage(bool shown);
    // Acts on entry `hit` of the page; false when the screen is to be left.
    bool Act(int hit, size_t& page);

    GameSession& m_session;
    std::u16string m_element;
    std::u16string m_pictures;
    SceneReplayLayout m_layout;
    ComPtr<DxDraw::DxSurface32> m_pPage;
    ComPtr<DxDraw::DxSurface32> m_pThumbnails;
    std::vector<std::unique_ptr<ScopedView<DxDraw::DxSprite>>> m_sprites;
    std::vector<bool> m_unlocked;
    MenuButtons m_buttons;
};

} // namespace velmor
