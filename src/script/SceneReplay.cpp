#include "script/SceneReplay.h"

#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "script/GameHooks.h"
#include "script/PlayState.h"
#include "script/SceneState.h"
#include "script/ScriptStateGroup_App.h"
#include "script/ScriptTrace.h"
#include "script/SystemImage.h"
#include "script/TitleScreen.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptRunState.h"
#include "textscript/ScriptStateNode.h"

namespace velmor {

namespace {

constexpr int kResultLoad = 2;
constexpr int kFirstThumbnail = SceneReplayLayout::kButtonCount;

DxDraw::SpriteCell CellOf(const RECT& r) {
    return AtlasCell(r.left, r.top, r.right, r.bottom);
}

// The page of the label `flag`, or the script error of a missing one, reported as every
// runtime error is.
int32_t ScenePage(TextScript::ScriptStateGroup& group, std::u16string_view flag) {
    try {
        TextScript::ScriptStateNode* start = TextScript::FindLabel(group, flag);
        if (!start) {
            throw TextScript::ScriptError2(0, Format(u"ラベルが見つかりません。[%s]", flag));
        }
        return start->Page();
    } catch (const TextScript::ScriptError2& e) {
        DebugPrint(u"%s(%d): Runtime Error: %s\n", group.ScriptName(), e.Line(), e.Message());
        RaiseError(group.ScriptName(), e.Line(), ExceptionHandleT::kError, nullptr, u"%s",
                   e.Message());
    }
}

// Replay mode and the window menu's replay items for the length of a replay, also when
// it ends by an error or by quitting.
class ReplayMode {
public:
    ReplayMode() { Set(true); }
    ~ReplayMode() { Set(false); }
    ReplayMode(const ReplayMode&) = delete;
    ReplayMode& operator=(const ReplayMode&) = delete;

private:
    static void Set(bool on) {
        GetPlayState().sceneReplay = on;
        TextScript::RunState().replayMode = on;
        if (Hooks().sceneReplayMenus) {
            Hooks().sceneReplayMenus(on);
        }
    }
};

const NameList& UnlockedScenes() {
    static const NameList none;
    auto* group = dynamic_cast<ScriptStateGroup_App*>(TextScript::RunState().currentGroup);
    return group ? group->SceneList() : none;
}

} // namespace

void SceneReplay::Clear() {
    m_buttons.Clear();
    m_sprites.clear();
    m_unlocked.clear();
    m_pPage.Reset();
    m_pThumbnails.Reset();
}

void SceneReplay::Build(size_t page) {
    Clear();
    PlayTitleMusic();
    DxDraw::DxDrawGroup& root = *Hooks().root;
    auto add = [&](ComPtr<DxDraw::DxSurface32> surface, const DxDraw::SpriteCell* cell) {
        DxDraw::DxSprite* sprite =
            root.AddChild(std::make_unique<DxDraw::DxSprite>(std::move(surface), cell));
        m_sprites.push_back(std::make_unique<ScopedView<DxDraw::DxSprite>>(sprite));
        return sprite;
    };
    m_pPage = DxDraw::LoadPicture(Hooks().scriptArchive, Format(u"title/s_p%d", int(page) + 1), 0);
    m_pThumbnails = DxDraw::LoadPicture(Hooks().scriptArchive, u"title/s_thumb1", 0);
    add(m_pPage, nullptr); // the background, the whole page picture

    const std::vector<SceneReplayLayout::Entry>& entries = m_layout.pages[page];
    const int32_t first = m_layout.FirstIndex(page);
    const int32_t locked = m_layout.Total();
    std::vector<MenuButtons::Button> thumbnails;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool unlocked = IsSceneUnlocked(UnlockedScenes(), entries[i].flag);
        const int32_t row = unlocked ? first + int32_t(i) : locked;
        MenuButtons::Button b;
        b.normal = CellOf(m_layout.ThumbnailCell(row, false));
        b.lit = CellOf(m_layout.ThumbnailCell(row, true));
        b.lights = unlocked;
        const POINT pos = entries[i].pos;
        b.hit = RECT{pos.x, pos.y, pos.x + m_layout.width, pos.y + m_layout.height};
        b.sprite = add(m_pThumbnails, &b.normal);
        b.sprite->SetPosition(int(pos.x), int(pos.y));
        thumbnails.push_back(b);
        m_unlocked.push_back(unlocked);
    }
    for (int i = 0; i < SceneReplayLayout::kButtonCount; ++i) {
        const SceneReplayLayout::PageButton& pb = m_layout.buttons[size_t(i)];
        MenuButtons::Button b;
        b.normal = CellOf(pb.normal);
        b.lit = CellOf(pb.lit);
        b.hit = pb.place;
        b.sprite = add(m_pPage, &b.normal);
        b.sprite->SetPosition(int(pb.place.left), int(pb.place.top));
        const bool hidden = (i == SceneReplayLayout::kPrevious && page == 0) ||
                            (i == SceneReplayLayout::kNext && page + 1 == m_layout.pages.size());
        if (hidden) {
            b.sprite->Hide();
        }
        m_buttons.Add(b);
    }
    for (const MenuButtons::Button& b : thumbnails) {
        m_buttons.Add(b);
    }
}

void SceneReplay::ShowPage(bool shown) {
    for (auto& sprite : m_sprites) {
        shown ? (*sprite)->Show() : (*sprite)->Hide();
    }
}

bool SceneReplay::Act(int hit, size_t& page) {
    switch (hit) {
    case MenuButtons::kBack:
    case SceneReplayLayout::kExit:
        return false;
    case SceneReplayLayout::kPrevious:
        if (page > 0) {
            Build(--page);
        }
        return true;
    case SceneReplayLayout::kNext:
        if (page + 1 < m_layout.pages.size()) {
            Build(++page);
        }
        return true;
    default:
        break;
    }
    const size_t entry = size_t(hit - kFirstThumbnail);
    if (!m_unlocked[entry]) {
        return true;
    }
    ShowPage(false);
    const int result = Replay(m_layout.pages[page][entry].flag);
    if (result >= kResultLoad) {
        Clear();
        throw ScriptException(ScriptException::kLoad);
    }
    ShowPage(true);
    Build(page);
    return true;
}

void SceneReplay::Run() {
    if (!Hooks().root) {
        return;
    }
    m_layout = LoadSceneReplayLayout(Hooks().scriptArchive);
    size_t page = 0;
    Build(page);
    while (Act(m_buttons.Choose(true), page)) {
    }
    Clear();
}

int SceneReplay::Replay(std::u16string_view flag) {
    TextScript::ScriptStateGroup* group = TextScript::RunState().currentGroup;
    if (!group) {
        return 0;
    }
    const int32_t start = ScenePage(*group, flag);
    TraceEvent("replay", Utf16ToUtf8(flag));
    int result = 0;
    {
        ReplayMode mode;
        GetSceneState() = SceneState{};
        result = group->Run(start);
    }
    TraceEvent("replay-end", std::to_string(result));
    return result;
}

void ShowSceneReplay() {
    SceneReplay screen;
    screen.Run();
}

} // namespace velmor
