/*
 * A sprite's steps live in a list of owned clones, with a current position that Update walks and
 * that steps may move. AddMutator in mode 2 inserts before that position and points it at the new
 * step. RemoveStep moves the position on when its step is deleted. Draw then renders the image cel
 * from the position, scale, rotation and colour that the steps have set.
 */
#include "game/effects/ActionObject.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/effects/BaseAction.h"

#include <cmath>

ActionObject::ActionObject(const std::string& name, ActionScript* owner)
    : mName(name), mOwner(owner), mCurrent(mSteps.end())
{
}

ActionObject::~ActionObject() { DeleteSteps(); }

void ActionObject::DeleteSteps()
{
    for (BaseAction* step : mSteps)
        delete step;
    mSteps.clear();
    // Erasing leaves the old position dangling; end() keeps later mode 2 inserts valid.
    mCurrent = mSteps.end();
}

ActionObject* ActionObject::Clone(ActionScript* owner) const
{
    ActionObject* copy = new ActionObject(mName, owner);
    // Null steps are skipped, and image, colour, position and clock are not copied.
    for (const BaseAction* step : mSteps)
        if (step)
            copy->AddMutator(step, 0);
    return copy;
}

void ActionObject::AddMutator(const BaseAction* step, int mode)
{
    BaseAction* clone = step->Clone();
    // Each step points back at the object that holds it, not at the one it was cloned from.
    clone->mOwner = this;
    if (mode == 1)
        mSteps.push_front(clone);
    else if (mode == 2)
        mCurrent = mSteps.insert(mCurrent, clone);
    else
        mSteps.push_back(clone);
}

void ActionObject::RemoveStep(StepList::iterator at)
{
    const bool wasCurrent = mCurrent == at;
    delete *at;
    StepList::iterator next = mSteps.erase(at);
    if (wasCurrent)
        mCurrent = next;
}

bool ActionObject::Update(float dt, int& visitsLeft)
{
    mClock += dt;
    mCurrent = mSteps.begin();
    // Every pass costs a visit through the decrement, including one that removes a step. With 3
    // visits and four running steps, the fourth step finds 0 left and the update returns false.
    for (; mCurrent != mSteps.end(); --visitsLeft) {
        if (visitsLeft <= 0)
            return false;
        const StepList::iterator self = mCurrent;
        BaseAction* step = *self;
        if (!step) {
            RemoveStep(self);
            continue;
        }
        if (!step->mStarted) {
            if (!step->Start()) {
                RemoveStep(self);
                continue;
            }
            step->mStarted = true;
        }
        const int result = step->Update(dt);
        // A blocking step stops this object's walk and the result is still true; the steps after
        // it wait for the next update.
        if (result == BaseAction::Block)
            break;
        if (result == BaseAction::Finished || result == BaseAction::Replaced) {
            // A replacing step has moved the position to what it inserted.
            RemoveStep(self);
            continue;
        }
        // Advance only if the step left the position alone; after a mode 2 insert it already
        // points at the new step, which runs next.
        if (mCurrent == self)
            ++mCurrent;
    }
    return true;
}

void ActionObject::Draw(Kivo::Graphics* g, float x, float y, float factor)
{
    // Nothing shows with no image, a near-zero scale or zero alpha.
    if (!mImage || std::fabs(mScale[0]) < 0.001f || std::fabs(mScale[1]) < 0.001f || mColor.mAlpha == 0)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(mColor);
    mTransform.Reset();
    if (std::fabs(mRotation) > 0.001f)
        mTransform.Rotate(mRotation);
    // The factor scales both size and offset, so the sprite scales about (x, y): position (100,
    // 40) at factor 0.5 lands 50, 20 from it.
    if (factor == 1.0f) {
        mTransform.Scale(mScale[0], mScale[1]);
        mTransform.Translate(mPosition[0], mPosition[1]);
    } else {
        mTransform.Scale(factor * mScale[0], factor * mScale[1]);
        mTransform.Translate(factor * mPosition[0], factor * mPosition[1]);
    }
    mTransform.Translate(x, y);
    g->DrawImageTransformSrcF(mImage, mTransform, mImage->GetCelRect(mCel), 0.0f, 0.0f);
    g->PopState();
}
