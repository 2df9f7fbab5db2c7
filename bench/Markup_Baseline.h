#pragma once
// The floor that the markup benchmark sets its figure beside: the same text without its tags laid out
// once in lines wrapped at the box's width and drawn at the box's top left, each iteration, by the
// platform's own text engine in the surface's default font. bench/<os>/Markup_Baseline.cpp holds it.

#include "platform/TBitmap.h"
#include "ui/surface/Geometry.h"

#include <benchmark/benchmark.h>

#include <string>

// The benchmark's name and what its figure is, for the comparison.
extern const char* const Markup_Baseline_Name;
extern const char* const Markup_Baseline_Label;

// text holds its paragraphs separated by '\n'.
void Run_Markup_Baseline(benchmark::State& state, TBitmap& page, const std::u16string& text, const TRect& box);
