#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/screen.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

// A fresh engine and a 1080 x 1920 window, so that one UI unit is one pixel on a phone canvas.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Instance().Reset();
        UiEvents::Reset();
        Screen::width = 1080;
        Screen::height = 1920;
        Screen::dpi = 160;
        Canvas::tablet = false;
    }
    void TearDown() override {
        Engine::Instance().Reset();
        Screen::width = 540;
        Screen::height = 960;
        Canvas::tablet = false;
    }

    static SceneObject* MakeCanvas(const std::string& name = "Screen") {
        SceneObject* o = Scene::Current().CreateObject(name);
        o->AddComponent<RectTransform>();
        o->AddComponent<Canvas>();
        return o;
    }
    // An element anchored at one point of its parent (the centre unless told).
    static RectTransform* Element(const std::string& name, SceneObject* parent, glm::vec2 pos, glm::vec2 size,
                                  glm::vec2 anchor = {0.5f, 0.5f}) {
        SceneObject* o = Scene::Current().CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    static void Frame() { Engine::Instance().Step(1.0 / 60); }
    static void Press(glm::vec2 p) { Pointer::Queue({Pointer::EventKind::Down, p}); }
    static void MoveTo(glm::vec2 p) { Pointer::Queue({Pointer::EventKind::Move, p}); }
    static void Release(glm::vec2 p) { Pointer::Queue({Pointer::EventKind::Up, p}); }
    // Pointer events one frame each.
    static void Tap(glm::vec2 p) {
        Press(p);
        Frame();
        Release(p);
        Frame();
    }
};
