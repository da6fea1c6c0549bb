#pragma once
#include <list>
#include <map>
#include <string>

namespace Kivo {
class Graphics;
}

class ActionObject;
class BaseAction;

// A small XML-described animation: sprites, each running its own timed steps.
// Scripts read from files are templates; callers run clones.
class ActionScript {
public:
    using StepList = std::list<BaseAction*>;

    ActionScript() = default;
    ActionScript(const ActionScript&) = delete;
    ActionScript& operator=(const ActionScript&) = delete;
    ~ActionScript();

    // Reads a script document; a document without an "action" root leaves
    // the script empty.
    void Read(const std::string& xml);
    ActionScript* Clone() const;
    // Adds clones of the named list's steps to the object (mode as in
    // ActionObject::AddMutator, order kept); false when the list is empty or
    // the script's objects would hold more than kMaxSteps steps.
    bool AddMutList(ActionObject* object, int mode, const std::string& name);
    // Runs every object; an update that would visit more than
    // kMaxVisitsPerUpdate steps ends the script where it is (see below).
    void Update(float dt);
    void Draw(Kivo::Graphics* g, float x, float y, float factor);
    void DrawAt(Kivo::Graphics* g, int x, int y, float factor);
    // The steps all objects hold.
    size_t StepCount() const;

    // What a whole script may do, whatever its file says: the steps all its
    // objects hold together, read or inserted, and the steps one update
    // visits. Lists that keep inserting lists reach them within an update;
    // the script has then run away, and every object's steps are dropped so
    // that the picture stays as it is. The game's tutorial scripts hold a
    // few hundred steps and visit fewer in an update.
    static constexpr size_t kMaxSteps = 10000;
    static constexpr int kMaxVisitsPerUpdate = 10000;

    float mSpeed = 1.0f;
    int mWidth = 0;
    int mHeight = 0;
    std::map<std::string, std::string> mTextures;
    std::map<std::string, StepList> mMutLists;
    std::list<ActionObject*> mObjects;
};
