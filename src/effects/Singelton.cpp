/*
 * Applies the keep-first rule to Singelton components as they wake.
 */
#include "effects/Singelton.h"

#include "engine/core/Scene.h"

void Singelton::Awake() { SetUpSingelton(); }

void Singelton::SetUpSingelton() { Singelton::KeepFirst(*this); }
