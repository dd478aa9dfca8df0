#pragma once
// Keeps the first object that carries it alive across scene loads; a copy
// in a later scene switches itself off and goes before its start step.
#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

class Singelton : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Singelton)
    void Awake() override;

    void SetUpSingelton();

    // The keep-first rule for any behaviour type T (the music player and the
    // backdrop use it too): the only active T survives loads, a second one
    // removes its object.
    template <class T>
    static void KeepFirst(T& self) {
        engine::Scene& scene = self.Owner().GetScene();
        if (scene.template FindObjectsOfType<T>().size() < 2) {
            scene.KeepAcrossLoads(&self.Owner());
            return;
        }
        self.Owner().SetActive(false);
        scene.Destroy(&self.Owner());
    }
};
