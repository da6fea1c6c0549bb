#include "game/effects/LayerSet.h"

#include "game/effects/LayerImage.h"
#include "game/effects/LayerParticles.h"
#include "game/effects/LayerXml.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <tinyxml.h>

namespace {

// The largest `end` over the children, or 0 when there is none. An end is
// a place plus a size, each as large as a file may give: it is summed wide
// and held to the range of int.
template <typename End>
int LargestEnd(const std::vector<ComplexImage*>& children, End end)
{
    if (children.empty())
        return 0;
    int64_t largest = end(children.front());
    for (ComplexImage* child : children)
        largest = std::max(largest, end(child));
    return int(std::clamp<int64_t>(largest, INT_MIN, INT_MAX));
}

} // namespace

LayerSet::~LayerSet()
{
    for (ComplexImage* child : mChildren)
        delete child;
}

void LayerSet::Draw(Kivo::Graphics* g, int x, int y)
{
    if (!mVisible)
        return;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        (*it)->Draw(g, x + mX, y + mY);
}

void LayerSet::DrawForced(Kivo::Graphics* g, int x, int y)
{
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        (*it)->DrawForced(g, (*it)->mX + mX + x, (*it)->mY + mY + y);
}

void LayerSet::Tick()
{
    for (ComplexImage* child : mChildren)
        child->Tick();
}

void LayerSet::Update(float dt)
{
    for (ComplexImage* child : mChildren)
        child->Update(dt);
}

ComplexImage* LayerSet::FindLayer(const std::string& name)
{
    auto it = mByName.find(name);
    return it == mByName.end() ? nullptr : it->second;
}

ComplexImage* LayerSet::GetLayer(int index)
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    return mChildren[static_cast<size_t>(index)];
}

bool LayerSet::Load(TiXmlElement* element)
{
    if (!element)
        return false;
    ReadLayerPlacement(element, this);
    element->QueryIntAttribute("width", &mWidth);
    element->QueryIntAttribute("height", &mHeight);
    for (TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ComplexImage* child = nullptr;
        if (std::strcmp(e->Value(), "Image") == 0)
            child = new LayerImage;
        else if (std::strcmp(e->Value(), "Layer") == 0)
            child = new LayerSet;
        else if (std::strcmp(e->Value(), "Particles") == 0)
            child = new LayerParticles;
        // Other elements are skipped.
        if (!child)
            continue;
        if (!child->Load(e)) {
            delete child;
            continue;
        }
        mChildren.push_back(child);
        mByName[child->mName] = child;
    }
    mVisible = true;
    // A size left unset is where the children end, which is negative when
    // they all lie left of (above) the set's origin.
    if (mWidth < 0)
        mWidth = LargestEnd(mChildren, [](ComplexImage* c) { return int64_t(c->mX) + c->GetWidth(); });
    if (mHeight < 0)
        mHeight = LargestEnd(mChildren, [](ComplexImage* c) { return int64_t(c->mY) + c->GetHeight(); });
    return !mChildren.empty();
}
