#pragma once
// A small hand-made plant a planner recognises: a bicycle workshop that builds
// city, mountain and kids bikes from its own wheelsets and painted frames,
// buying rims, spokes, hubs, tyres, tubing, paint and the fittings. Three
// levels, shared parts, several stock rows for some parts, a few orders (one
// for a sub-assembly) and lot-size rules. Its stock leaves some sub-assemblies
// and parts short, so a full calculation plans dependent orders and fills a
// purchase list.

#include "PlantModel.h"

TPlant BicycleWorkshopPlant();
