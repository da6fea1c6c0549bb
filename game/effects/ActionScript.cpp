/*
 * A script owns its objects and its named step lists. Clone gives each copy its own objects and
 * step clones. Update runs the objects in list order on one shared visit budget. AddMutList feeds
 * a named list into an object while keeping within the step bound.
 */
#include "game/effects/ActionScript.h"

#include "game/effects/ActionObject.h"
#include "game/effects/BaseAction.h"

#include <cmath>

ActionScript::~ActionScript()
{
    for (ActionObject* object : mObjects)
        delete object;
    for (auto& [name, steps] : mMutLists)
        for (BaseAction* step : steps)
            delete step;
}

ActionScript* ActionScript::Clone() const
{
    ActionScript* copy = new ActionScript();
    copy->mSpeed = mSpeed;
    copy->mWidth = mWidth;
    copy->mHeight = mHeight;
    // Cloned objects point at the copy, not at this script.
    for (const ActionObject* object : mObjects)
        copy->mObjects.push_back(object->Clone(copy));
    copy->mTextures = mTextures;
    for (const auto& [name, steps] : mMutLists) {
        StepList& list = copy->mMutLists[name];
        for (const BaseAction* step : steps)
            list.push_back(step->Clone());
    }
    return copy;
}

bool ActionScript::AddMutList(ActionObject* object, int mode, const std::string& name)
{
    // operator[] adds an empty entry for an unknown name, which then returns false. With 9,995
    // steps held, a 6-step list would make 10,001 and is refused.
    const StepList& steps = mMutLists[name];
    if (steps.empty() || StepCount() + steps.size() > kMaxSteps)
        return false;
    if (mode == 0) {
        for (const BaseAction* step : steps)
            object->AddMutator(step, 0);
    } else {
        // Reversed so that front and current-position inserts end in file order: inserting C, then
        // B, then A, each before the last, leaves A, B, C.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            object->AddMutator(*step, mode);
    }
    return true;
}

void ActionScript::Update(float dt)
{
    // A near-zero speed pauses the script.
    if (std::fabs(mSpeed) < 0.001f)
        return;
    // All objects draw on one budget, so later objects get only what earlier ones left.
    int visitsLeft = kMaxVisitsPerUpdate;
    for (ActionObject* object : mObjects) {
        if (!object->Update(dt * mSpeed, visitsLeft)) {
            for (ActionObject* each : mObjects)
                each->DeleteSteps();
            return;
        }
    }
}

size_t ActionScript::StepCount() const
{
    size_t count = 0;
    for (const ActionObject* object : mObjects)
        count += object->mSteps.size();
    return count;
}

void ActionScript::Draw(Kivo::Graphics* g, float x, float y, float factor)
{
    for (ActionObject* object : mObjects)
        object->Draw(g, x, y, factor);
}

void ActionScript::DrawAt(Kivo::Graphics* g, int x, int y, float factor)
{
    Draw(g, static_cast<float>(x), static_cast<float>(y), factor);
}
