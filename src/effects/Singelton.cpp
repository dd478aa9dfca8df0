#include "effects/Singelton.h"

#include "engine/Scene.h"

void Singelton::Awake() { SetUpSingelton(); }

void Singelton::SetUpSingelton() {
    engine::Scene& scene = Owner().GetScene();
    if (scene.FindObjectsOfType<Singelton>().size() < 2) {
        scene.KeepAcrossLoads(&Owner());
        return;
    }
    Owner().SetActive(false);
    scene.Destroy(&Owner());
}
